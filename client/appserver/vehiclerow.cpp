/*
 * Turns server result rows into TCarInfo and TConsumerInfo records. VehicleRowReader resolves each
 * VehicleColumns name, plus the two date-time columns, to a position once in its constructor. read
 * then walks those positions for each row, dispatching on the member type through FieldWriter.
 * Repeated vehicle texts go through the shared pool by kind: a column's table position, or one of
 * the two kinds after the table for the date-times. Customer rows are looked up by column name on
 * every call, without pooling.
 */
#include "vehiclerow.h"

#include "datetimetext.h"
#include "textutil.h"

#include <variant>

namespace {

enum class Need { Required, Optional };

struct VehicleColumn {
    const char16_t* name;
    std::variant<QString TCarInfo::*, int TCarInfo::*, float TCarInfo::*> field;
    Need need = Need::Required;
};

// An entry's position is the pool kind of its texts, and FixingTimeKind follows the table's size,
// so adding or removing an entry shifts the date-time kinds.
const VehicleColumn VehicleColumns[] = {
    {u"ID", &TCarInfo::vehicleId},
    {u"Mobile_ID", &TCarInfo::terminalNumberCopy},
    {u"Mobile_Consumer_ID", &TCarInfo::customerId},
    {u"Mobile_Child_Id", &TCarInfo::customGroupId},
    {u"Mobile_VehicleRegistration", &TCarInfo::plate},
    {u"Mobile_VehicleName", &TCarInfo::vehicleName},
    {u"Mobile_VehicleType", &TCarInfo::vehicleType},
    {u"Mobile_VehicleColor", &TCarInfo::vehicleColour},
    {u"Mobile_OwnerPWD", &TCarInfo::queryPassword},
    {u"Mobile_Driver", &TCarInfo::driver},
    {u"Mobile_License", &TCarInfo::drivingLicenceNumber},
    {u"Mobile_VehicleEngine", &TCarInfo::engineNumber},
    {u"Mobile_VehicleUnderpan", &TCarInfo::chassisNumber},
    {u"Mobile_Type", &TCarInfo::terminalModelCode},
    {u"Mobile_Memo", &TCarInfo::installationNote},
    {u"Mobile_Sim", &TCarInfo::simNumber},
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
    {u"Mobile_IntervalTcp", &TCarInfo::reportIntervalTcp},
    {u"Mobile_IntervalUdp", &TCarInfo::reportIntervalUdp},
    {u"Mobile_IntervalSms", &TCarInfo::reportIntervalSms},
    {u"Mobile_OilBox", &TCarInfo::fuelTank},
    {u"AlarmStr", &TCarInfo::alarmText},
    {u"LinkMan1", &TCarInfo::contact1},
    {u"LinkMan2", &TCarInfo::contact2},
    {u"LinkMan3", &TCarInfo::contact3},
    {u"gpsazry", &TCarInfo::installer},
    {u"gpsazsj", &TCarInfo::installationTimeText},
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
    {u"NJtime", &TCarInfo::inspectionTimeText, Need::Optional},
    {u"WHtime", &TCarInfo::maintenanceTimeText, Need::Optional},
    {u"BYLC", &TCarInfo::maintenanceMileage, Need::Optional},
    {u"DQLC", &TCarInfo::currentMileage, Need::Optional},
    {u"CLZB", &TCarInfo::groupName, Need::Optional},
    {u"Lv1_Name", &TCarInfo::groupLevel1, Need::Optional},
    {u"Lv2_Name", &TCarInfo::groupLevel2, Need::Optional},
    {u"Lv3_Name", &TCarInfo::groupLevel3, Need::Optional},
    {u"Mobile_TypeName", &TCarInfo::terminalTypeName, Need::Optional},
    {u"LinkAddress", &TCarInfo::contactAddress},
    {u"UserMemo", &TCarInfo::ownerMessage, Need::Optional},
    {u"Mobile_SimType", &TCarInfo::simType, Need::Optional},
    {u"Mobile_UnitTypeName", &TCarInfo::unitTypeName, Need::Optional},
    {u"NetParameter", &TCarInfo::communicationLink, Need::Optional},
    {u"SMSCenter1", &TCarInfo::smsCentre1, Need::Optional},
    {u"SMSCenter2", &TCarInfo::smsCentre2, Need::Optional},
    {u"DB44_MDT_Type", &TCarInfo::terminalModel, Need::Optional},
    {u"DB44_CompanyCode", &TCarInfo::manufacturerCode, Need::Optional},
    {u"DB44_VehicleRegistration_Type", &TCarInfo::plateType, Need::Optional},
    {u"DB44_VehicleType", &TCarInfo::standardVehicleType, Need::Optional},
    {u"DB44_VehicleUseType", &TCarInfo::standardVehicleUse, Need::Optional},
    {u"DB44_VehicleGroupCode", &TCarInfo::companyCode, Need::Optional},
    {u"DB44_VehicleGroupName", &TCarInfo::companyName, Need::Optional},
    {u"DB44_VehicleGroupCYZGZ", &TCarInfo::qualificationCertificate, Need::Optional},
    {u"DB44_EnterpriseCode", &TCarInfo::enterprisePlatformCode, Need::Optional},
    {u"DB44_VehicleRegistrationColor", &TCarInfo::plateColour, Need::Optional},
    {u"Consumer_Compact_No", &TCarInfo::contractNumber},
};

QString text(const QVariant& value)
{
    // Trims, then passes the result through NoneToEmpty, so "无" and blank text reach the callers
    // as the same empty text.
    return NoneToEmpty(TrimText(value.toString()));
}

// Where "无" or empty text keeps the record's default.
bool keepsDefault(const QString& column)
{
    // Matches CLZB, BYLC, DQLC and every name starting with "Lv", which in the table are Lv1_Name
    // to Lv3_Name.
    return column == u"CLZB" || column.startsWith(u"Lv") || column == u"BYLC" || column == u"DQLC";
}

struct FieldWriter {
    TCarInfo& car;
    const QVariant& value;
    bool keepsDefault;
    TextPool& pool;
    size_t kind;

    void operator()(QString TCarInfo::*field) const
    {
        const QString read = text(value);
        // An empty text skips the write only for columns flagged keepsDefault; any other text
        // column is overwritten with empty text.
        if (!(read.isEmpty() && keepsDefault)) {
            car.*field = pool.shared(kind, read);
        }
    }
    // Number columns ignore keepsDefault; a value that does not convert becomes 0 through
    // QVariant, and the 64-bit value is narrowed to int.
    void operator()(int TCarInfo::*field) const { car.*field = int(value.toLongLong()); }
    void operator()(float TCarInfo::*field) const { car.*field = value.toFloat(); }
};

// The two date-time columns are pooled after the table's columns.
constexpr size_t FixingTimeKind = std::size(VehicleColumns);
constexpr size_t ServiceTimeKind = FixingTimeKind + 1;

} // namespace

QString DateTimeColumnText(const QVariant& value)
{
    // Unlike text(), "无" is kept as it stands; only a null value gives empty text.
    return value.isNull() ? QString() : TrimText(value.toString());
}

TextPool VehicleRowReader::textPool()
{
    // Sized ServiceTimeKind + 1 so that every table kind and both date-time kinds are valid kinds.
    return TextPool(ServiceTimeKind + 1);
}

VehicleRowReader::VehicleRowReader(const QStringList& columns, TextPool& pool)
    : m_columnNames(columns)
    , m_pool(pool)
{
    // A ProviderRows with no rows is built only for its indexOf lookup on the column names.
    const ProviderRows rows{columns, {}};
    m_columns.reserve(std::size(VehicleColumns));
    for (const VehicleColumn& column : VehicleColumns) {
        const QString name = QString::fromUtf16(column.name);
        const qsizetype index = rows.indexOf(name);
        // Only the first missing required column is kept and nothing is thrown here, so a reader
        // over an incomplete result can still be built and fails only when read is called.
        if (index < 0 && column.need == Need::Required && m_missing.isEmpty()) {
            m_missing = name;
        }
        m_columns.push_back({index, keepsDefault(name)});
    }
    // The installation and service date-time columns have no Optional marking and count as
    // required.
    for (const auto& [name, index] : {std::pair{u"Mobile_FixingTime"_qs, &m_fixingTime}, std::pair{u"Mobile_ServiceTime"_qs, &m_serviceTime}}) {
        *index = rows.indexOf(name);
        if (*index < 0 && m_missing.isEmpty()) {
            m_missing = name;
        }
    }
}

std::unique_ptr<TCarInfo> VehicleRowReader::read(const QVariantList& values) const
{
    if (!m_missing.isEmpty()) {
        // Checked on every call, before any allocation, so each row of such a result throws the
        // same error.
        throw ProviderError(QStringLiteral("Field '%1' not found").arg(m_missing));
    }
    auto car = std::make_unique<TCarInfo>();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column& column = m_columns[i];
        if (column.index >= 0) {
            const QVariant& value = values.at(column.index);
            // A null value leaves the TCarInfo default; i, the table position, is passed as the
            // pool kind.
            if (!value.isNull()) {
                std::visit(FieldWriter{*car, value, column.keepsDefault, m_pool, i}, VehicleColumns[i].field);
            }
        }
    }
    // These copies run after the loop so they take the values just read; a null source column
    // leaves both sides at their defaults.
    car->terminalNumber = car->terminalNumberCopy;
    car->ownerName = car->contact1;
    car->ownerPhone = car->phone1;
    car->ownerAddress = car->contactAddress;
    for (const auto& [index, kind, time, textField] :
         {std::tuple{m_fixingTime, FixingTimeKind, &TCarInfo::installationTime, &TCarInfo::serviceStartText},
          std::tuple{m_serviceTime, ServiceTimeKind, &TCarInfo::serviceEnd, &TCarInfo::serviceEndText}}) {
        // A null date-time becomes empty text, which is pooled and then parsed, so the parsed time
        // comes from the same pooled text.
        car.get()->*textField = m_pool.shared(kind, DateTimeColumnText(values.at(index)));
        car.get()->*time = DateTimeText::parseDateTime(car.get()->*textField);
    }
    return car;
}

std::unique_ptr<TConsumerInfo> CustomerFromRow(const ProviderRows& rows, qsizetype row)
{
    auto customer = std::make_unique<TConsumerInfo>();
    const std::pair<const char16_t*, QString TConsumerInfo::*> texts[] = {
        {u"Consumer_ID", &TConsumerInfo::customerNumber},
        {u"Consumer_Compact_No", &TConsumerInfo::contractNumber},
        {u"Consumer_Compact_No", &TConsumerInfo::companyFullName},
        {u"Consumer_Name", &TConsumerInfo::contactName},
        {u"Consumer_Tel_1", &TConsumerInfo::contactPhone1},
        {u"Consumer_Tel_2", &TConsumerInfo::contactPhone2},
        {u"Consumer_Tel_3", &TConsumerInfo::contactPhone3},
        {u"Consumer_Address1", &TConsumerInfo::mailingAddress},
        {u"Consumer_Address2", &TConsumerInfo::companyAddress},
        {u"Consumer_Email", &TConsumerInfo::email},
        {u"Consumer_QQ", &TConsumerInfo::qq},
        {u"Consumer_MSN", &TConsumerInfo::msn},
        {u"Consumer_ExigencyLink1", &TConsumerInfo::emergencyContact1},
        {u"Consumer_ExigencyTel1", &TConsumerInfo::emergencyPhone1},
        {u"Consumer_ExigencyLink2", &TConsumerInfo::emergencyContact2},
        {u"Consumer_ExigencyTel2", &TConsumerInfo::emergencyPhone2},
        {u"Consumer_TerminalConfine", &TConsumerInfo::terminalType},
    };
    for (const auto& [column, field] : texts) {
        // A null value skips the field and keeps the new record's default.
        const QVariant value = rows.value(row, column);
        if (!value.isNull()) {
            customer.get()->*field = text(value);
        }
    }
    for (const auto& [column, field] : {std::pair{u"Consumer_GroupID", &TConsumerInfo::groupNumber},
                                        std::pair{u"Consumer_Type", &TConsumerInfo::userType}}) {
        const QVariant value = rows.value(row, column);
        if (!value.isNull()) {
            // Integer columns go through toLongLong and are narrowed to int, giving 0 for text
            // that does not convert.
            customer.get()->*field = int(value.toLongLong());
        }
    }
    return customer;
}
