/*
 * Tests the vehicle detail rows and how edits are saved. VehicleDetail shows a vehicle and its
 * customer as category and caption rows and collects edited copies back from them.
 * VehicleStatements builds the update SQL. VehicleDetailSave asks first, collects, sends the
 * update and a reload over a LinkSender, and applies the edit to the registry. VehicleDetailPanel
 * puts the rows in a tree view and allows saving only for one user type. SentLines records sends
 * instead of using a network, and expectedUpdate builds the expected SQL column by column,
 * independently of VehicleStatements.
 */
#include "base64.h"
#include "db44lists.h"
#include "gbk.h"
#include "linksender.h"
#include "manualclock.h"
#include "pumpuntil.h"
#include "registries.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "tbgisidtcpclient.h"
#include "vehicledetail.h"
#include "vehicledetailpanel.h"
#include "vehicledetailsave.h"
#include "vehiclestatements.h"

#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>


namespace {

// Every line sent, as "main,sub,p1,p2".
class SentLines final : public LinkSender {
public:
    // Returns the number of lines so far, so every send reports a positive result.
    int SendData(int mainType, int subType, const QString& p1, const QString& p2) override
    {
        lines.append(u"%1,%2,%3,%4"_qs.arg(mainType).arg(subType).arg(p1, p2));
        return int(lines.size());
    }
    QStringList lines;
};

QString decodedStatement(const QString& line)
{
    QByteArray bytes;
    // The fourth comma field holds the statement, GBK-encoded and then Base64-encoded. It is
    // decoded here so it can be compared as text.
    EXPECT_TRUE(Base64::decode(line.section(u',', 3).toLatin1(), bytes)) << line.toStdString();
    return Gbk::decode(bytes);
}

// Vehicle 7 of customer "C-9" with every field set, each to a text of its own.
std::unique_ptr<TCarInfo> fullCar()
{
    auto car = std::make_unique<TCarInfo>();
    car->vehicleId = 7;
    car->plate = u"粤B12345"_qs;
    // The apostrophe checks that quotes are doubled in the update.
    car->vehicleName = u"王师傅's 车"_qs;
    car->vehicleType = u"厢式货车"_qs;
    car->vehicleColour = u"白色"_qs;
    car->vehicleBrand = u"东风"_qs;
    car->contact1 = u"王五"_qs;
    car->phone1 = u"13900000001"_qs;
    car->contact2 = u"李四"_qs;
    car->phone2 = u"13900000002"_qs;
    car->contact3 = u"赵六"_qs;
    car->phone3 = u"13900000003"_qs;
    car->queryPassword = u"密码1"_qs;
    car->unitTypeName = u"标准型"_qs;
    car->serviceFee = u"1200"_qs;
    car->paymentMethod = u"年付"_qs;
    car->discountInformation = u"九折"_qs;
    car->serviceEnd = QDateTime(QDate(2027, 3, 31), QTime(23, 59, 0));
    car->ownerMessage = u"第一行\n第二行"_qs;
    car->driver = u"张三"_qs;
    car->drivingLicenceNumber = u"D-440001"_qs;
    car->identityCardNumber = u"440101199001011234"_qs;
    car->contactAddress = u"广州市天河路1号"_qs;
    car->customGroupId = u"G1"_qs;
    car->engineNumber = u"E-778"_qs;
    car->chassisNumber = u"C-990"_qs;
    car->purchaseDate = u"2019-05-06"_qs;
    car->simNumber = u"1440000000"_qs;
    car->simType = u"移动"_qs;
    car->terminalTypeName = u"GT06"_qs;
    car->terminalNumber = u"13800000007"_qs;
    // The copy matches the terminal number, so the registry lookup by terminal keeps working after
    // a save.
    car->terminalNumberCopy = car->terminalNumber;
    car->communicationLink = u"GPRS"_qs;
    car->smsCentre1 = u"+8613800200500"_qs;
    car->smsCentre2 = u"+8613800200501"_qs;
    car->installer = u"安装员"_qs;
    car->installationTime = QDateTime(QDate(2024, 1, 2), QTime(9, 30, 0));
    car->installationPlace = u"白云区"_qs;
    car->businessClerk = u"受理人"_qs;
    car->dataEntryClerk = u"录入人"_qs;
    car->tester = u"测试员"_qs;
    car->testDate = u"2024-01-03"_qs;
    car->testPlace = u"测试场"_qs;
    car->installationNote = u"带摄像头\n加油量传感器"_qs;
    car->enterprisePlatformCode = u"EP01"_qs;
    car->terminalModel = u"MDT-9"_qs;
    car->manufacturerCode = u"M77"_qs;
    car->companyCode = u"91440000X"_qs;
    car->companyName = u"顺达物流"_qs;
    car->qualificationCertificate = u"Q-123"_qs;
    // Stored in the same "code=name" form the vehicle type list uses.
    car->standardVehicleType = u"H22=中型厢式货车"_qs;
    // "25" lies beyond the 21-entry list of uses, so the row shows empty and is collected back
    // empty.
    car->standardVehicleUse = u"25"_qs;
    // The plate colour is stored as an index into the 7-entry colour list, and the row shows the
    // colour's name.
    car->plateColour = u"3"_qs;
    car->plateType = u"领馆汽 车号牌"_qs;
    car->inputH1High = u"车门开"_qs;
    car->inputH1Low = u"车门关"_qs;
    car->inputH2High = u"空调开"_qs;
    car->inputH2Low = u"空调关"_qs;
    car->inputL1High = u"重车"_qs;
    car->inputL1Low = u"空车"_qs;
    car->inputL2High = u"报警"_qs;
    car->inputL2Low = u"正常"_qs;
    car->reportIntervalTcp = 30;
    car->reportIntervalUdp = 60;
    car->reportIntervalSms = 600;
    car->customerId = u"C-9"_qs;
    car->serviceStartText = u"2024-01-02 09:30:00"_qs;
    car->serviceEndText = u"2027-03-31 23:59:00"_qs;
    car->inspectionTimeText = u"2026-08-01"_qs;
    car->maintenanceTimeText = u"2026-09-01"_qs;
    car->maintenanceMileage = u"5000"_qs;
    car->currentMileage = u"123456.5"_qs;
    car->serviceExpiryFlag = 1;
    car->maintenanceDueFlag = 1;
    return car;
}

std::unique_ptr<TConsumerInfo> fullCustomer()
{
    auto customer = std::make_unique<TConsumerInfo>();
    // The number matches the car's customerId, so showing the car fills the customer rows from
    // this record.
    customer->customerNumber = u"C-9"_qs;
    customer->groupNumber = 12;
    customer->contractNumber = u"HT-2024"_qs;
    customer->contactName = u"陈经理"_qs;
    customer->contactPhone1 = u"020-1"_qs;
    customer->contactPhone2 = u"020-2"_qs;
    customer->contactPhone3 = u"020-3"_qs;
    customer->mailingAddress = u"邮寄 510000"_qs;
    customer->companyFullName = u"顺达物流有限公司"_qs;
    customer->companyAddress = u"单位 510001"_qs;
    customer->email = u"a@b.cn"_qs;
    customer->qq = u"10001"_qs;
    customer->msn = u"m@b.cn"_qs;
    customer->emergencyContact1 = u"急一"_qs;
    customer->emergencyPhone1 = u"110"_qs;
    customer->emergencyContact2 = u"急二"_qs;
    customer->emergencyPhone2 = u"120"_qs;
    customer->terminalType = u"GT06"_qs;
    customer->userType = 2;
    return customer;
}

// The vehicle update for the full car as the GPS server's catalogue takes it, written out here
// column by column.
QString expectedUpdate(const TCarInfo& car)
{
    // Quotes a value, doubling any single quote inside it.
    const auto q = [](const QString& value) { return u'\'' + QString(value).replace(u"'"_qs, u"''"_qs) + u'\''; };
    const std::pair<const char16_t*, QString> first[] = {
        {u"Mobile_VehicleName", car.vehicleName}, {u"Mobile_VehicleType", car.vehicleType},
        {u"Mobile_VehicleColor", car.vehicleColour}, {u"Mobile_Child_Id", car.customGroupId},
        {u"Mobile_VehicleEngine", car.engineNumber}, {u"Mobile_VehicleUnderpan", car.chassisNumber},
        {u"Mobile_Driver", car.driver}, {u"Mobile_License", car.drivingLicenceNumber},
        {u"Mobile_IdentityCard", car.identityCardNumber}, {u"Mobile_Tel1", car.phone1}, {u"Mobile_Tel2", car.phone2},
        {u"Mobile_Tel3", car.phone3}, {u"Mobile_Sensor_H1_H", car.inputH1High}, {u"Mobile_Sensor_H1_L", car.inputH1Low},
        {u"Mobile_Sensor_H2_H", car.inputH2High}, {u"Mobile_Sensor_H2_L", car.inputH2Low},
        {u"Mobile_Sensor_L1_H", car.inputL1High}, {u"Mobile_Sensor_L1_L", car.inputL1Low},
        {u"Mobile_Sensor_L2_H", car.inputL2High}, {u"Mobile_Sensor_L2_L", car.inputL2Low},
        {u"Mobile_Memo", car.installationNote}, {u"Mobile_OwnerPWD", car.queryPassword}, {u"LinkMan1", car.contact1},
        {u"LinkMan2", car.contact2}, {u"LinkMan3", car.contact3}, {u"gpsazry", car.installer},
        {u"gpsazdd", car.installationPlace}, {u"ywslr", car.businessClerk}, {u"sjlry", car.dataEntryClerk},
        {u"gpscsry", car.tester}, {u"fwfje", car.serviceFee}, {u"sffs", car.paymentMethod}, {u"csrq", car.testDate},
        {u"csdd", car.testPlace}, {u"clpp", car.vehicleBrand}, {u"yhxx", car.discountInformation},
        {u"gcrq", car.purchaseDate}, {u"LinkAddress", car.contactAddress}, {u"UserMemo", car.ownerMessage}};
    const std::pair<const char16_t*, QString> second[] = {
        {u"Mobile_SimType", car.simType}, {u"Mobile_UnitTypeName", car.unitTypeName},
        {u"NetParameter", car.communicationLink}, {u"SMSCenter1", car.smsCentre1}, {u"SMSCenter2", car.smsCentre2},
        {u"DB44_EnterpriseCode", car.enterprisePlatformCode}, {u"DB44_MDT_Type", car.terminalModel},
        {u"DB44_CompanyCode", car.manufacturerCode}, {u"DB44_VehicleRegistrationColor", car.plateColour},
        {u"DB44_VehicleRegistration_Type", car.plateType}, {u"DB44_VehicleType", car.standardVehicleType},
        {u"DB44_VehicleUseType", car.standardVehicleUse}, {u"DB44_VehicleGroupCode", car.companyCode},
        {u"DB44_VehicleGroupName", car.companyName}, {u"DB44_VehicleGroupCYZGZ", car.qualificationCertificate}};
    QStringList a;
    for (const auto& [column, value] : first) {
        a << QString::fromUtf16(column) + u'=' + q(value);
    }
    QStringList b;
    for (const auto& [column, value] : second) {
        b << QString::fromUtf16(column) + u'=' + q(value);
    }
    const QString id = QString::number(car.vehicleId);
    // There are two statements joined by ';', both on the same ID. Only the second one sets
    // Mobile_EditTag=1.
    return u"UPDATE Update_Mobile_Info SET "_qs + a.join(u',') + u" WHERE ID="_qs + id + u";UPDATE Update_Mobile_Info SET "_qs
        + b.join(u',') + u",Mobile_EditTag=1 WHERE ID="_qs + id;
}

// The full car in a registry after two vehicles without a customer, shown in the panel.
class VehicleDetailTest : public testing::Test {
protected:
    void SetUp() override
    {
        log.makeCurrent();
        // Two vehicles are added first, so the full car sits at position 2. That is the position
        // the refresh callback reports.
        for (int id = 1; id <= 2; ++id) {
            auto other = std::make_unique<TCarInfo>();
            other->vehicleId = id;
            // Each of these vehicles is keyed by its id text and has no customer.
            registries.AddVehicle(std::move(other), QString::number(id));
        }
        car = registries.AddVehicle(fullCar(), u"13800000007"_qs);
        registries.customers.Add(u"C-9"_qs, fullCustomer());
        // Every test starts with the full car shown.
        detail.ShowVehicleDetail(*car);
    }

    void set(const char16_t* category, const char16_t* caption, const QString& text)
    {
        // RowOf finds the row by category and caption, and the text is set as a user's edit would
        // set it.
        detail.setText(VehicleDetail::RowOf(QStringView(category), QStringView(caption)), text);
    }
    QString shown(const char16_t* category, const char16_t* caption) const
    {
        const qsizetype index = VehicleDetail::RowOf(QStringView(category), QStringView(caption));
        // A caption RowOf does not know gives a marker text, so a wrong caption fails the
        // comparison visibly.
        return index < 0 ? u"<no row>"_qs : detail.text(index);
    }

    ManualClock clock;
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
    Registries registries;
    TCarInfo* car = nullptr;
    VehicleDetail detail{registries.customers};
    SentLines sent;
    QList<std::pair<QString, qsizetype>> refreshed;
    // The refresh callback records the vehicle number and registry position that a successful save
    // reports.
    VehicleDetailSave save{detail, registries.vehicles, prompter, sent, 1,
                           [this](const QString& number, qsizetype position) { refreshed.append({number, position}); }};
};

TEST_F(VehicleDetailTest, ListsHoldTheStandardEntries)
{
    // The vehicle type list holds 113 real entries and an empty last one, which gives a blank
    // choice.
    EXPECT_EQ(Db44::VehicleTypes().size(), 114);
    EXPECT_EQ(Db44::VehicleTypes().first(), u"Kll=大型普通客车"_qs);
    EXPECT_EQ(Db44::VehicleTypes().at(112), u"X99=其他"_qs);
    EXPECT_EQ(Db44::VehicleTypes().last(), QString());
    EXPECT_TRUE(Db44::VehicleTypes().contains(u"B23=中型罐"_qs));
    EXPECT_TRUE(Db44::VehicleTypes().contains(u"Mil=普通正三轮摩托车"_qs));
    EXPECT_EQ(Db44::VehicleUses().size(), 21);
    EXPECT_EQ(Db44::PlateColours().size(), 7);
    EXPECT_EQ(Db44::PlateTypes().size(), 25);
    EXPECT_EQ(VehicleDetail::CommunicationLinks(), (QStringList{u"GPRS"_qs, SmsServiceNumber.toString()}));
}

TEST_F(VehicleDetailTest, ShowsEveryRowAndCollectsItBack)
{
    // The rows show dates without their time, show the out-of-range use as empty and the plate
    // colour index as a name. They show user type 2 by its name and the flags as 0 or 1.
    const struct {
        const char16_t* category;
        const char16_t* caption;
        QString text;
    } cases[] = {
        {u"车辆信息", u"车辆编号：", u"7"_qs},
        {u"车辆信息", u"车辆名称：", u"王师傅's 车"_qs},
        {u"车辆信息", u"车主姓名：", u"王五"_qs},
        {u"车辆信息", u"到期时间：", u"2027-03-31"_qs},
        {u"车辆信息", u"车主留言：", u"第一行\n第二行"_qs},
        {u"车辆安装信息", u"GPS安装时间：", u"2024-01-02"_qs},
        {u"车辆安装信息", u"终端ID号：", u"13800000007"_qs},
        {u"交通局通信信息", u"车辆类型：", u"H22=中型厢式货车"_qs},
        {u"交通局通信信息", u"车辆用途：", QString()},
        {u"交通局通信信息", u"车牌颜色：", u"黑"_qs},
        {u"交通局通信信息", u"号牌种类：", u"领馆汽 车号牌"_qs},
        {u"终端设置信息", u"SMS回传间隔：", u"600"_qs},
        {u"车组信息", u"客户编号：", u"C-9"_qs},
        {u"车组信息", u"集团号：", u"12"_qs},
        {u"车组信息", u"用户类型：", u"私家车用户"_qs},
        {u"服务时间信息", u"服务到期标识：", u"1"_qs},
        {u"服务时间信息", u"年检到期标识：", u"0"_qs},
    };
    for (const auto& [category, caption, text] : cases) {
        EXPECT_EQ(shown(category, caption), text) << QString::fromUtf16(caption).toStdString();
    }

    ASSERT_TRUE(detail.CollectVehicleDetail());
    TCarInfo expected = *fullCar();
    // An index beyond the list goes back as empty text.
    expected.standardVehicleUse.clear();
    EXPECT_EQ(VehicleStatements::VehicleUpdate(detail.editedCar(), 7), expectedUpdate(expected));
    const TCarInfo& edited = detail.editedCar();
    // Collected dates fall at midnight, so the time part shown nowhere is lost.
    EXPECT_EQ(edited.serviceEnd, QDateTime(QDate(2027, 3, 31), QTime(0, 0)));
    EXPECT_EQ(edited.installationTime, QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    EXPECT_EQ(edited.reportIntervalSms, 600);
    EXPECT_EQ((std::vector{edited.serviceExpiryFlag, edited.inspectionDueFlag, edited.maintenanceDueFlag, edited.maintenanceMileageFlag}),
              (std::vector{1, 0, 1, 0}));
    // The owner name and address are copied from the first contact and the contact address.
    EXPECT_EQ(edited.ownerName, u"王五"_qs);
    EXPECT_EQ(edited.ownerAddress, u"广州市天河路1号"_qs);
    EXPECT_EQ(edited.currentMileage, u"123456.5"_qs);
    const TConsumerInfo& customer = detail.editedCustomer();
    EXPECT_EQ(customer.customerNumber, u"C-9"_qs);
    EXPECT_EQ(customer.groupNumber, 12);
    EXPECT_EQ(customer.userType, 2);
    EXPECT_EQ(customer.emergencyPhone2, u"120"_qs);
}

TEST_F(VehicleDetailTest, ConversionsOfEditedRows)
{
    struct Case {
        const char* name;
        const char16_t* category;
        const char16_t* caption;
        QString text;
        std::function<bool(const TCarInfo&, const TConsumerInfo&)> holds;
    };
    // Uses and plate colours are stored as their list position after trimming, and unlisted text
    // stores empty. An empty interval collects as 0 and an empty group as -1. The user type names
    // map to -1 and 0, next to 2 seen earlier. A date with one-digit month and day is accepted,
    // and the owner phone is also copied to the first phone.
    const Case cases[] = {
        {"use by position", u"交通局通信信息", u"车辆用途：", u" 校车 "_qs,
         [](const TCarInfo& c, const TConsumerInfo&) { return c.standardVehicleUse == u"15"_qs; }},
        {"use not listed", u"交通局通信信息", u"车辆用途：", u"马车"_qs,
         [](const TCarInfo& c, const TConsumerInfo&) { return c.standardVehicleUse.isEmpty(); }},
        {"colour by position", u"交通局通信信息", u"车牌颜色：", u"渐变绿"_qs,
         [](const TCarInfo& c, const TConsumerInfo&) { return c.plateColour == u"6"_qs; }},
        {"empty interval", u"终端设置信息", u"TCP回传间隔：", QString(),
         [](const TCarInfo& c, const TConsumerInfo&) { return c.reportIntervalTcp == 0; }},
        {"empty group", u"车组信息", u"集团号：", QString(),
         [](const TCarInfo&, const TConsumerInfo& k) { return k.groupNumber == -1; }},
        {"ordinary user", u"车组信息", u"用户类型：", u"普通用户"_qs,
         [](const TCarInfo&, const TConsumerInfo& k) { return k.userType == -1; }},
        {"agent", u"车组信息", u"用户类型：", u"代理商用户"_qs,
         [](const TCarInfo&, const TConsumerInfo& k) { return k.userType == 0; }},
        {"flag off", u"服务时间信息", u"服务到期标识：", u"0"_qs,
         [](const TCarInfo& c, const TConsumerInfo&) { return c.serviceExpiryFlag == 0; }},
        {"one-digit date", u"车辆信息", u"到期时间：", u"2028-2-9"_qs,
         [](const TCarInfo& c, const TConsumerInfo&) { return c.serviceEnd.date() == QDate(2028, 2, 9); }},
        {"owner copies", u"车辆信息", u"车主电话：", u"020-888"_qs,
         [](const TCarInfo& c, const TConsumerInfo&) { return c.ownerPhone == u"020-888"_qs && c.phone1 == c.ownerPhone; }},
    };
    for (const Case& test : cases) {
        // The car is shown again for each case, so an earlier case's edit does not carry over.
        detail.ShowVehicleDetail(*car);
        set(test.category, test.caption, test.text);
        ASSERT_TRUE(detail.CollectVehicleDetail()) << test.name;
        EXPECT_TRUE(test.holds(detail.editedCar(), detail.editedCustomer())) << test.name;
    }
    // An impossible date, a word for a date, a letter inside a number, a non-numeric group and a
    // vehicle number with a letter each make collecting fail.
    for (const auto& [category, caption, text] :
         {std::tuple{u"车辆信息", u"到期时间：", u"2027-02-30"_qs}, std::tuple{u"车辆安装信息", u"GPS安装时间：", u"昨天"_qs},
          std::tuple{u"终端设置信息", u"UDP回传间隔：", u"6o"_qs}, std::tuple{u"车组信息", u"集团号：", u"x"_qs},
          std::tuple{u"车辆信息", u"车辆编号：", u"7a"_qs}}) {
        detail.ShowVehicleDetail(*car);
        set(category, caption, text);
        EXPECT_FALSE(detail.CollectVehicleDetail()) << QString::fromUtf16(caption).toStdString();
    }
}

TEST_F(VehicleDetailTest, ShowingAVehicleWithoutCustomerEmptiesTheCustomerRows)
{
    // Vehicle 1 has no customer, so the customer rows come out empty and so does its unset expiry
    // time.
    detail.ShowVehicleDetail(*registries.FindCarById(1));
    for (const char16_t* caption : {u"联系人姓名：", u"客户编号：", u"集团号：", u"用户类型："}) {
        EXPECT_EQ(shown(u"车组信息", caption), QString()) << QString::fromUtf16(caption).toStdString();
    }
    EXPECT_EQ(shown(u"车辆信息", u"到期时间："), QString());
    EXPECT_EQ(shown(u"车辆信息", u"车辆编号："), u"1"_qs);
}

TEST_F(VehicleDetailTest, SaveOutcomes)
{
    struct Case {
        const char* name;
        PromptAnswer answer;
        std::function<void()> edit;
        QStringList prompts;
        bool linkFails;
        int linesSent;
        bool refreshes;
    };
    const QString question = u"是否将资料的修改保存？"_qs;
    // Each case gives the answer to the question, an edit, the prompts expected, whether the link
    // is the closed one, the lines sent and whether a refresh follows. Declining stops before
    // validating. A missing number and an unreadable date stop before sending. A closed link
    // reports a timeout. Vehicle 99 is sent both lines but is not in the registry, so the save
    // reports an error.
    const Case cases[] = {
        {"declined", PromptAnswer::No, [] {}, {question}, false, 0, false},
        {"no vehicle number", PromptAnswer::Yes, [this] { detail.clearVehicleNumber(); }, {question, u"抱歉，资料不完整或为空！"_qs}, false, 0, false},
        {"unreadable expiry", PromptAnswer::Yes, [this] { set(u"车辆信息", u"到期时间：", u"2027-31-03"_qs); },
         {question, u"抱歉，资料不完整！"_qs}, false, 0, false},
        {"link closed", PromptAnswer::Yes, [this] { set(u"车辆信息", u"车辆名称：", u"不会保存"_qs); },
         {question, u"抱歉，数据传输超时，资料修改失败！"_qs}, true, 0, false},
        {"vehicle gone", PromptAnswer::Yes, [this] { set(u"车辆信息", u"车辆编号：", u"99"_qs); },
         {question, u"抱歉，保存数据出错! "_qs}, false, 2, false},
        {"saved", PromptAnswer::Yes, [this] { set(u"车辆信息", u"车辆名称：", u"新车名"_qs); },
         {question, u"车辆资料保存成功! "_qs}, false, 2, true},
    };
    // The real link client, never connected: SendData sends nothing and says -1.
    TtbGisIdTCPClient closedLink(clock);
    for (const Case& test : cases) {
        ScriptedPrompter asked;
        SentLines link;
        // Each case gets its own prompter and link, so the texts and lines counted belong to that
        // case alone.
        VehicleDetailSave saving(detail, registries.vehicles, asked, test.linkFails ? static_cast<LinkSender&>(closedLink) : link, 0,
                                 [this](const QString& number, qsizetype position) { refreshed.append({number, position}); });
        refreshed.clear();
        detail.ShowVehicleDetail(*car);
        test.edit();
        asked.answer(test.answer);
        EXPECT_EQ(saving.Save(), test.refreshes) << test.name;
        EXPECT_EQ(asked.texts(), test.prompts) << test.name;
        EXPECT_EQ(link.lines.size(), test.linesSent) << test.name;
        // No case that fails applies its edit to the stored car.
        EXPECT_NE(car->vehicleName, u"不会保存"_qs) << test.name;
        EXPECT_EQ(refreshed, (test.refreshes ? QList<std::pair<QString, qsizetype>>{{u"7"_qs, 2}} : QList<std::pair<QString, qsizetype>>{}))
            << test.name;
    }
    // Only the last case, which saved, changed the stored car.
    EXPECT_EQ(car->vehicleName, u"新车名"_qs);
    EXPECT_EQ(prompter.prompts().size(), 0);
}

TEST_F(VehicleDetailTest, SaveSendsTheUpdateThenTheReloadAndAppliesThePanel)
{
    set(u"车辆信息", u"车主姓名：", u"新车主"_qs);
    set(u"交通局通信信息", u"车辆用途：", u"网约车"_qs);
    set(u"车辆信息", u"车辆编号：", u" 7 "_qs);
    prompter.answer(PromptAnswer::Yes);
    ASSERT_TRUE(save.Save());

    const QList<ScriptedPrompter::Prompt>& prompts = prompter.prompts();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].caption, u"提示"_qs);
    EXPECT_EQ(prompts[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompts[0].buttons, PromptButtons::YesNo);
    ASSERT_EQ(sent.lines.size(), 2);
    // The update goes first, as type 7 with sub-type 101. The reload request follows it.
    EXPECT_TRUE(sent.lines[0].startsWith(u"7,101,0,"_qs));
    TCarInfo expected = *fullCar();
    expected.contact1 = u"新车主"_qs;
    // The use entered is stored as its list position.
    expected.standardVehicleUse = u"17"_qs;
    EXPECT_EQ(decodedStatement(sent.lines[0]), expectedUpdate(expected));
    EXPECT_EQ(sent.lines[1], u"10,100,0,0"_qs);
    EXPECT_EQ(refreshed, (QList<std::pair<QString, qsizetype>>{{u"7"_qs, 2}}));

    // The edit is applied to the stored car. The terminal number and the registry lookup stay as
    // they were, and the customer's group is untouched.
    EXPECT_EQ(car->ownerName, u"新车主"_qs);
    EXPECT_EQ(car->standardVehicleUse, u"17"_qs);
    EXPECT_EQ(car->terminalNumber, u"13800000007"_qs);
    EXPECT_EQ(registries.FindCarByTerminal(u"13800000007"_qs), car);
    EXPECT_EQ(registries.customers.Find(u"C-9"_qs)->groupNumber, 12);
}

TEST(VehicleStatementsTest, OwnerMessageQuotesTheMessage)
{
    // Quotes in the message are doubled. The statement ends with a space.
    EXPECT_EQ(VehicleStatements::OwnerMessageUpdate(u"请回电 '老王'"_qs, 3), u"UPDATE CarInfoList SET UserMemo='请回电 ''老王''' WHERE Car_ID=3 "_qs);
}

TEST_F(VehicleDetailTest, PanelShowsTheRowsAndSavesOnlyForAdministrators)
{
    // With user type 2, saving is disabled and a click asks nothing.
    VehicleDetailPanel panel(registries, prompter, sent, 2, {});
    panel.resize(420, 700);
    panel.show();
    EXPECT_FALSE(panel.saveButton()->isEnabled());
    EXPECT_EQ(panel.windowTitle(), u"车辆信息"_qs);
    panel.saveButton()->click();
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_FALSE(VehicleDetailSave::SaveAllowed(2));

    panel.ShowVehicleDetail(*car);
    QAbstractItemModel* model = panel.view()->model();
    // One top-level row per category, seven in all, with the field rows beneath.
    ASSERT_EQ(model->rowCount(), 7);
    const QModelIndex vehicle = model->index(0, 0);
    EXPECT_EQ(model->data(vehicle).toString(), u"车辆信息"_qs);
    EXPECT_EQ(model->data(model->index(1, 1, vehicle)).toString(), u"粤B12345"_qs);
    // The plate row is read-only. The name row is editable, and setData on it writes through to
    // the detail.
    EXPECT_FALSE(model->flags(model->index(1, 1, vehicle)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(2, 1, vehicle)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->setData(model->index(2, 1, vehicle), u"面包车"_qs));
    EXPECT_EQ(panel.detail().text(VehicleDetail::RowOf(u"车辆信息", u"车辆名称：")), u"面包车"_qs);
    const QModelIndex service = model->index(6, 0);
    // The service expiry flag of 1 is shown as a checked box.
    EXPECT_EQ(model->data(model->index(6, 1, service), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // Inspection, maintenance and mileage are shown but not stored by a save: they take no edit.
    for (int row = 2; row <= 5; ++row) {
        EXPECT_FALSE(model->flags(model->index(row, 1, service)) & Qt::ItemIsEditable) << row;
        EXPECT_FALSE(model->setData(model->index(row, 1, service), u"8000"_qs)) << row;
    }
    EXPECT_EQ(model->data(model->index(4, 1, service)).toString(), u"5000"_qs);
    // The longest caption is shown whole.
    const int captionWidth =
        panel.view()->indentation() + panel.view()->fontMetrics().horizontalAdvance(u"车辆从业资格证号码："_qs);
    // The column width settles only after events are processed, so the test pumps for up to two
    // seconds.
    EXPECT_TRUE(PumpUntil([&] { return panel.view()->columnWidth(0) >= captionWidth; }, 2000))
        << panel.view()->columnWidth(0) << " < " << captionWidth;

    // User type 1 enables saving, and the name edited through the model is the one saved.
    panel.setUserType(1);
    EXPECT_TRUE(panel.saveButton()->isEnabled());
    prompter.answer(PromptAnswer::Yes);
    panel.saveButton()->click();
    EXPECT_EQ(prompter.texts().last(), u"车辆资料保存成功! "_qs);
    EXPECT_EQ(car->vehicleName, u"面包车"_qs);
}

} // namespace
