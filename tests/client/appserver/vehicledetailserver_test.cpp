/*
 * Runs one seeded application server and, once it is up, a GPS server process on the same
 * database. Both are held in static pointers for the whole suite and deleted in TearDownTestSuite.
 * For each test, SetUp logs the data module into the application server and reloads its vehicle
 * and customer lists. The test then logs the TCP client onto the GPS server, fills the detail
 * panel and saves it through VehicleDetailSave. Because the save reaches the database through the
 * GPS server, results are read straight from storage with stored() and polled until they appear.
 */
#include "datamoduleparts.h"
#include "pumpuntil.h"
#include "seededappserver.h"
#include "storage.h"
#include "tbgisidtcpclient.h"
#include "vehicledetail.h"
#include "vehicledetailsave.h"
#include "vehiclestatements.h"

#include <gtest/gtest.h>

namespace {

// A seeded fleet served by the application server and by the GPS server on the same database.
class VehicleDetailServerTest : public testing::Test, protected DataModuleParts {
protected:
    static void SetUpTestSuite()
    {
        // release() hands ownership to the static pointer. If the start fails, gps is never
        // created, and each test stops at the first assertion in SetUp before it can touch gps.
        fleet = SeededAppServer::start(3, 6).release();
        if (fleet != nullptr) {
            // A listen port of 0 lets the system choose one; the test reads the chosen port back
            // through port().
            gps = new ServerProcess(QStringLiteral(ORVA_GPSSERVER),
                                    {u"--db"_qs, fleet->url, u"--listen"_qs, u"127.0.0.1:0"_qs, u"--simulate"_qs,
                                     u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs});
        }
    }

    static void TearDownTestSuite()
    {
        // Deleting a null pointer does nothing, so a failed start needs no special case here.
        delete gps;
        delete fleet;
    }

    void SetUp() override
    {
        ASSERT_NE(fleet, nullptr);
        // A port of 0 means the GPS server never started listening; its output is printed to show
        // why.
        ASSERT_NE(gps->port(), 0) << gps->output().toStdString();
        log.makeCurrent();
        config.DBServerPort = fleet->port();
        ASSERT_EQ(dm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
        // The count and both flushes reload the lists from the server, and the test then requires
        // vehicle 2, the one being edited, to be among them.
        dm.VehicleTotal = dm.GetDataCount();
        dm.FlushCarInfoList();
        dm.FlushConsumerInfoList();
        ASSERT_NE(registries.FindCarById(2), nullptr);
    }

    void logOn()
    {
        bool accepted = false;
        // The handler writes into a local captured by reference. A rejected logon leaves it false,
        // so the wait below fails instead of hanging.
        link.events().OnRecvLogResult = [&](bool result, int, int, const QString&, int) { accepted = result; };
        link.Host = u"127.0.0.1"_qs;
        link.Port = gps->port();
        link.Connect(3000);
        link.LogName = u"admin"_qs;
        link.LogPwd = u"pw"_qs;
        link.SysV = u"6-8-6"_qs;
        link.UsrType = 1;
        link.SendLogon();
        ASSERT_TRUE(PumpUntil([&] { return accepted; }));
    }

    static QString stored(const QString& column, int vehicle)
    {
        // Each call opens its own storage connection, so it sees what the GPS server wrote rather
        // than the client's cached lists. The column name is spliced into the text and the id is
        // bound as a parameter.
        const ResultSet rows = Storage::open(fleet->url)->query(u"SELECT %1 FROM Mobile_Info WHERE ID=?"_qs.arg(column), {vehicle},
                                                                {{column, ColumnType::Text}});
        // When no row matches, value() on the empty lists yields an empty string instead of
        // failing.
        return rows.rows.value(0).value(0).toString();
    }

    void set(const char16_t* category, const char16_t* caption, const QString& text)
    {
        detail.setText(VehicleDetail::RowOf(QStringView(category), QStringView(caption)), text);
    }

    static SeededAppServer* fleet;
    static ServerProcess* gps;
    TtbGisIdTCPClient link{clock};
    VehicleDetail detail{registries.customers};
};

SeededAppServer* VehicleDetailServerTest::fleet = nullptr;
ServerProcess* VehicleDetailServerTest::gps = nullptr;

TEST_F(VehicleDetailServerTest, SavedPanelChangesTheStoredVehicleThroughTheGpsServer)
{
    logOn();
    // Vehicle 3's name is kept so the test can show later that the save touched only vehicle 2.
    const QString otherName = stored(u"Mobile_VehicleName"_qs, 3);
    detail.ShowVehicleDetail(*registries.FindCarById(2));
    // The name carries quotes and a comma-separated assignment. The wait below passes only if this
    // whole text comes back as the single stored name.
    const QString name = u"王师傅's 车',Mobile_Tel1='x"_qs;
    set(u"车辆信息", u"车辆名称：", name);
    set(u"车辆信息", u"车主留言：", u"请回电\n谢谢"_qs);
    set(u"车辆安装信息", u"通讯链路：", SmsServiceNumber.toString());
    set(u"交通局通信信息", u"车辆类型：", u"B23=中型罐"_qs);
    set(u"交通局通信信息", u"车辆用途：", u"校车"_qs);
    set(u"交通局通信信息", u"车牌颜色：", u"黄"_qs);
    set(u"交通局通信信息", u"号牌种类：", u"轻便摩托 车号牌"_qs);
    set(u"终端设置信息", u"高电平1为高：", u"车门开"_qs);

    // Any confirmation the save raises is answered Yes in advance. If the save fails, the prompt
    // texts are printed.
    prompter.answer(PromptAnswer::Yes);
    VehicleDetailSave save(detail, registries.vehicles, prompter, link, 1, {});
    ASSERT_TRUE(save.Save()) << prompter.texts().join(u'|').toStdString();
    ASSERT_TRUE(PumpUntil([&] { return stored(u"Mobile_VehicleName"_qs, 2) == name; })) << gps->output().toStdString();
    EXPECT_EQ(stored(u"Mobile_EditTag"_qs, 2), u"1"_qs);
    // The panel texts come back as codes: "校车" is stored as "15" and "黄" as "1".
    EXPECT_EQ(stored(u"DB44_VehicleUseType"_qs, 2), u"15"_qs);
    EXPECT_EQ(stored(u"DB44_VehicleRegistrationColor"_qs, 2), u"1"_qs);
    EXPECT_EQ(stored(u"Mobile_VehicleName"_qs, 3), otherName);

    // Loaded again, the vehicle gives back every value the panel sent.
    const TCarInfo edited = detail.editedCar();
    dm.FlushCarInfoList();
    const TCarInfo* reloaded = registries.FindCarById(2);
    ASSERT_NE(reloaded, nullptr);
    // Comparing the update statements built from both cars checks every column the statement
    // writes at once.
    EXPECT_EQ(VehicleStatements::VehicleUpdate(*reloaded, 2), VehicleStatements::VehicleUpdate(edited, 2));
    detail.ShowVehicleDetail(*reloaded);
    // Shown again, the panel turns the stored code back into the text that was typed.
    EXPECT_EQ(detail.text(VehicleDetail::RowOf(u"交通局通信信息", u"车辆用途：")), u"校车"_qs);
}

} // namespace
