/*
 * Builds the SQL text that writes an edited vehicle back to the server and sends it over the link.
 * Each column table pairs a column name with a TCarInfo text member. assignments turns a table
 * into a comma-joined list of name=quoted value. VehicleUpdate joins two such UPDATE statements
 * into one text, and Send encodes and transmits it, then asks for a data reload.
 */
#include "vehiclestatements.h"

#include "base64.h"
#include "carinfo.h"
#include "gbk.h"
#include "linksender.h"
#include "tdm.h"

namespace VehicleStatements {

namespace {

struct Column {
    const char16_t* name;
    QString TCarInfo::*field;
};

const Column FirstColumns[] = {
    {u"Mobile_VehicleName", &TCarInfo::vehicleName},
    {u"Mobile_VehicleType", &TCarInfo::vehicleType},
    {u"Mobile_VehicleColor", &TCarInfo::vehicleColour},
    {u"Mobile_Child_Id", &TCarInfo::customGroupId},
    {u"Mobile_VehicleEngine", &TCarInfo::engineNumber},
    {u"Mobile_VehicleUnderpan", &TCarInfo::chassisNumber},
    {u"Mobile_Driver", &TCarInfo::driver},
    {u"Mobile_License", &TCarInfo::drivingLicenceNumber},
    {u"Mobile_IdentityCard", &TCarInfo::identityCardNumber},
    {u"Mobile_Tel1", &TCarInfo::phone1},
    {u"Mobile_Tel2", &TCarInfo::phone2},
    {u"Mobile_Tel3", &TCarInfo::phone3},
    {u"Mobile_Sensor_H1_H", &TCarInfo::inputH1High},
    {u"Mobile_Sensor_H1_L", &TCarInfo::inputH1Low},
    {u"Mobile_Sensor_H2_H", &TCarInfo::inputH2High},
    {u"Mobile_Sensor_H2_L", &TCarInfo::inputH2Low},
    {u"Mobile_Sensor_L1_H", &TCarInfo::inputL1High},
    {u"Mobile_Sensor_L1_L", &TCarInfo::inputL1Low},
    {u"Mobile_Sensor_L2_H", &TCarInfo::inputL2High},
    {u"Mobile_Sensor_L2_L", &TCarInfo::inputL2Low},
    {u"Mobile_Memo", &TCarInfo::installationNote},
    {u"Mobile_OwnerPWD", &TCarInfo::queryPassword},
    {u"LinkMan1", &TCarInfo::contact1},
    {u"LinkMan2", &TCarInfo::contact2},
    {u"LinkMan3", &TCarInfo::contact3},
    {u"gpsazry", &TCarInfo::installer},
    {u"gpsazdd", &TCarInfo::installationPlace},
    {u"ywslr", &TCarInfo::businessClerk},
    {u"sjlry", &TCarInfo::dataEntryClerk},
    {u"gpscsry", &TCarInfo::tester},
    {u"fwfje", &TCarInfo::serviceFee},
    {u"sffs", &TCarInfo::paymentMethod},
    {u"csrq", &TCarInfo::testDate},
    {u"csdd", &TCarInfo::testPlace},
    {u"clpp", &TCarInfo::vehicleBrand},
    {u"yhxx", &TCarInfo::discountInformation},
    {u"gcrq", &TCarInfo::purchaseDate},
    {u"LinkAddress", &TCarInfo::contactAddress},
    {u"UserMemo", &TCarInfo::ownerMessage},
};

const Column SecondColumns[] = {
    {u"Mobile_SimType", &TCarInfo::simType},
    {u"Mobile_UnitTypeName", &TCarInfo::unitTypeName},
    {u"NetParameter", &TCarInfo::communicationLink},
    {u"SMSCenter1", &TCarInfo::smsCentre1},
    {u"SMSCenter2", &TCarInfo::smsCentre2},
    {u"DB44_EnterpriseCode", &TCarInfo::enterprisePlatformCode},
    {u"DB44_MDT_Type", &TCarInfo::terminalModel},
    {u"DB44_CompanyCode", &TCarInfo::manufacturerCode},
    {u"DB44_VehicleRegistrationColor", &TCarInfo::plateColour},
    {u"DB44_VehicleRegistration_Type", &TCarInfo::plateType},
    {u"DB44_VehicleType", &TCarInfo::standardVehicleType},
    {u"DB44_VehicleUseType", &TCarInfo::standardVehicleUse},
    {u"DB44_VehicleGroupCode", &TCarInfo::companyCode},
    {u"DB44_VehicleGroupName", &TCarInfo::companyName},
    {u"DB44_VehicleGroupCYZGZ", &TCarInfo::qualificationCertificate},
};

template <size_t Size>
QString assignments(const Column (&columns)[Size], const TCarInfo& car)
{
    QStringList parts;
    parts.reserve(qsizetype(Size));
    for (const Column& column : columns) {
        parts << QString::fromUtf16(column.name) + u'=' + TDM::Quoted(car.*column.field);
    }
    return parts.join(u',');
}

} // namespace

QString VehicleUpdate(const TCarInfo& edited, int vehicleNumber)
{
    const QString id = QString::number(vehicleNumber);
    // Example with 42: "UPDATE Update_Mobile_Info SET Mobile_VehicleName=…,… WHERE ID=42;UPDATE
    // Update_Mobile_Info SET Mobile_SimType=…,…,Mobile_EditTag=1 WHERE ID=42". Only the second
    // statement sets Mobile_EditTag, and the parameter is written into the ID condition.
    return u"UPDATE Update_Mobile_Info SET "_qs + assignments(FirstColumns, edited) + u" WHERE ID="_qs + id + u';'
        + u"UPDATE Update_Mobile_Info SET "_qs + assignments(SecondColumns, edited) + u",Mobile_EditTag=1 WHERE ID="_qs + id;
}

QString OwnerMessageUpdate(const QString& message, int vehicleNumber)
{
    // Writes CarInfoList by Car_ID, a different table and key from VehicleUpdate, and the text
    // ends with a space rather than a semicolon.
    return u"UPDATE CarInfoList SET UserMemo="_qs + TDM::Quoted(message) + u" WHERE Car_ID="_qs + QString::number(vehicleNumber)
        + u' ';
}

bool Send(LinkSender& link, const QString& statement)
{
    // The statement is encoded as GBK, then Base64, and the Base64 bytes are sent as Latin-1 text.
    // A negative result from SendData means it did not go out, and then no reload is requested.
    if (link.SendData(LinkKinds::StatementOrNote, u"0"_qs, QString::fromLatin1(Base64::encode(Gbk::encode(statement)))) < 0) {
        return false;
    }
    // The reload request's own result is not checked, so true means only that the statement was
    // handed to the link.
    link.SendData(LinkKinds::DataReload, u"0"_qs, u"0"_qs);
    return true;
}

} // namespace VehicleStatements
