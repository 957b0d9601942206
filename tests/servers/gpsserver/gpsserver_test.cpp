#include "base64.h"
#include "gbk.h"
#include "lineclient.h"
#include "serverprocess.h"
#include "storage.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString Password = u"pw"_qs;

QString terminal(int vehicle)
{
    return QString::number(13800000000LL + vehicle);
}

// One seeded database (24 vehicles in 4 customers) and three servers on it: a quiet one
// (reports once an hour, no alarms), a busy one (reports every second) and an alarming one
// (two vehicles, many alarms).
class GpsServerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        directory = new QTemporaryDir;
        url = u"sqlite:"_qs + directory->filePath(u"fleet.db"_qs);
        seeded = ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {4, 24, 1, Password});
        quiet = start({u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs});
        busy = start({u"--interval"_qs, u"1"_qs, u"--alarm-rate"_qs, u"0"_qs});
        alarming = start({u"--vehicles"_qs, u"2"_qs, u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"20"_qs});
    }

    static void TearDownTestSuite()
    {
        delete quiet;
        delete busy;
        delete alarming;
        delete directory;
    }

    void SetUp() override
    {
        ASSERT_TRUE(seeded);
        for (ServerProcess* server : {quiet, busy, alarming}) {
            ASSERT_NE(server->port(), 0) << server->output().toStdString();
        }
    }

    static ServerProcess* start(const QStringList& options)
    {
        return new ServerProcess(QStringLiteral(ORVA_GPSSERVER),
                                 QStringList{u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs, u"--simulate"_qs} + options);
    }

    static std::unique_ptr<LineClient> seat(ServerProcess* server, const QString& user)
    {
        auto client = std::make_unique<LineClient>(server->port());
        EXPECT_TRUE(client->logOn(user, Password)) << user.toStdString();
        return client;
    }

    static auto line(int mainType, int subType, const QString& target = QString())
    {
        return [=](const ReceivedLine& received) {
            return received.mainType == mainType && received.subType == subType
                && (target.isEmpty() || received.fields.value(0) == target);
        };
    }

    static QString storedText(const QString& column, int vehicle)
    {
        const ResultSet rows = Storage::open(url)->query(u"SELECT %1 FROM Mobile_Info WHERE ID=?"_qs.arg(column), {vehicle},
                                                         {{column, ColumnType::Text}});
        return rows.rows.value(0).value(0).toString();
    }

    static QTemporaryDir* directory;
    static QString url;
    static bool seeded;
    static ServerProcess* quiet;
    static ServerProcess* busy;
    static ServerProcess* alarming;
};

QTemporaryDir* GpsServerTest::directory = nullptr;
QString GpsServerTest::url;
bool GpsServerTest::seeded = false;
ServerProcess* GpsServerTest::quiet = nullptr;
ServerProcess* GpsServerTest::busy = nullptr;
ServerProcess* GpsServerTest::alarming = nullptr;

TEST_F(GpsServerTest, LogOnIsAcceptedWithTheRangeOrRefused)
{
    LineClient client(quiet->port());
    client.send(0, 0, u"admin"_qs, Password + u",seat(6-8-6)"_qs);
    const std::optional<ReceivedLine> accepted = client.waitFor(line(0, 1));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->fields, (QStringList{u"1"_qs, u"24"_qs, u"登录成功"_qs, u"1"_qs}));

    for (const auto& [user, password] : {std::pair{u"admin"_qs, u"wrong"_qs}, std::pair{u"retired"_qs, Password},
                                         std::pair{u"' or '1'='1"_qs, Password}}) {
        LineClient refused(quiet->port());
        refused.send(0, 0, user, password + u",seat(6-8-6)"_qs);
        const std::optional<ReceivedLine> answer = refused.waitFor(line(0, 3));
        ASSERT_TRUE(answer) << user.toStdString();
        EXPECT_EQ(answer->fields.value(0), u"-1"_qs);
    }
}

TEST_F(GpsServerTest, NothingIsServedBeforeLogOn)
{
    LineClient client(busy->port());
    client.send(0, 5, u"1"_qs, u"0"_qs);
    client.send(2, 1, terminal(1), u"0,0"_qs);
    EXPECT_TRUE(client.collect(2000).isEmpty());
}

TEST_F(GpsServerTest, HeartbeatIsAnswered)
{
    auto client = seat(quiet, u"admin"_qs);
    client->send(0, 5, u"1"_qs, u"0"_qs);
    EXPECT_TRUE(client->waitFor(line(0, 5)));
}

TEST_F(GpsServerTest, EachUserSeesOnlyTheVehiclesOfItsRange)
{
    auto agent = seat(busy, u"agent"_qs);
    auto dispatcher = seat(busy, u"dispatcher"_qs);
    const QList<int> agentVehicles = {1, 4, 7, 10, 13, 16, 19, 22};
    for (auto& [client, expectOwn] : {std::pair{agent.get(), true}, std::pair{dispatcher.get(), false}}) {
        QSet<QString> seen;
        for (const ReceivedLine& received : client->collect(2500)) {
            if (received.mainType == 5 && received.subType == 0) {
                seen.insert(received.fields.value(0));
                EXPECT_EQ(received.fields.size(), 10);
            }
        }
        EXPECT_FALSE(seen.isEmpty());
        for (const QString& target : seen) {
            const int vehicle = int(target.toLongLong() - 13800000000LL);
            EXPECT_EQ(agentVehicles.contains(vehicle), expectOwn) << target.toStdString();
        }
    }
}

TEST_F(GpsServerTest, CommandsAreAnsweredWithTheirResults)
{
    auto admin = seat(quiet, u"admin"_qs);
    admin->send(2, 1, terminal(1), u"46,1"_qs);
    const std::optional<ReceivedLine> forwarded = admin->waitFor(line(2, 1, terminal(1)));
    ASSERT_TRUE(forwarded);
    EXPECT_EQ(forwarded->fields.value(1), u"0"_qs);
    const std::optional<ReceivedLine> sent = admin->waitFor(line(2, 1, terminal(1)));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->fields.value(1), u"6"_qs);

    admin->send(2, 1, terminal(20), u"46,1"_qs);
    EXPECT_EQ(admin->waitFor(line(2, 1, terminal(20)))->fields.value(1), u"2"_qs);

    auto agent = seat(quiet, u"agent"_qs);
    agent->send(2, 1, terminal(2), u"46,1"_qs);
    EXPECT_EQ(agent->waitFor(line(2, 1, terminal(2)))->fields.value(1), u"3"_qs);
}

TEST_F(GpsServerTest, RollCallMakesTheTerminalReportAtOnce)
{
    auto admin = seat(quiet, u"admin"_qs);
    admin->send(2, 1, terminal(3), u"0,0"_qs);
    const std::optional<ReceivedLine> report = admin->waitFor(line(5, 0, terminal(3)), 2000);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->fields.size(), 10);
}

TEST_F(GpsServerTest, StopCommandEndsTheReportsToThatSeat)
{
    auto admin = seat(busy, u"admin"_qs);
    ASSERT_TRUE(admin->waitFor(line(5, 0, terminal(1)), 3000));
    admin->send(2, 1, terminal(1), u"67,0"_qs);
    ASSERT_TRUE(admin->waitFor(line(2, 1, terminal(1))));
    int others = 0;
    for (const ReceivedLine& received : admin->collect(2500)) {
        if (received.mainType == 5 && received.subType == 0) {
            EXPECT_NE(received.fields.value(0), terminal(1));
            ++others;
        }
    }
    EXPECT_GT(others, 0);
}

TEST_F(GpsServerTest, AlarmHandlingReachesTheOtherSeats)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto dispatcher = seat(quiet, u"dispatcher"_qs);
    admin->send(7, 1, terminal(2), u"1,0"_qs);
    const std::optional<ReceivedLine> taken = dispatcher->waitFor(line(5, 7, terminal(2)));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->fields.value(1), u"7"_qs);
    EXPECT_NE(taken->fields.value(2), u"1"_qs);

    admin->send(7, 2, terminal(2), u"1,0"_qs);
    const std::optional<ReceivedLine> completed = dispatcher->waitFor(line(5, 7, terminal(2)));
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->fields.mid(1, 2), (QStringList{u"7"_qs, u"1"_qs}));
    EXPECT_TRUE(completed->fields.value(3).startsWith(u"admin"_qs));
    EXPECT_FALSE(admin->waitFor(line(5, 7), 500));
}

TEST_F(GpsServerTest, AlarmsOfAVehicleInHandlingReachOtherSeatsAsClassTen)
{
    auto handling = seat(alarming, u"admin"_qs);
    auto other = seat(alarming, u"admin"_qs);
    handling->send(7, 1, terminal(1), u"1,0"_qs);
    ASSERT_TRUE(other->waitFor(line(5, 7, terminal(1))));
    const std::optional<ReceivedLine> atOther = other->waitFor(
        [](const ReceivedLine& received) { return received.mainType == 7 && received.fields.value(0) == terminal(1); }, 10000);
    ASSERT_TRUE(atOther);
    EXPECT_EQ(atOther->subType, 10);
    EXPECT_EQ(atOther->fields.size(), 11);
    const std::optional<ReceivedLine> atHandler = handling->waitFor(
        [](const ReceivedLine& received) { return received.mainType == 7 && received.fields.value(0) == terminal(1); }, 10000);
    ASSERT_TRUE(atHandler);
    EXPECT_NE(atHandler->subType, 10);
}

TEST_F(GpsServerTest, OwnerMessagePrivacyAndSms)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto dispatcher = seat(quiet, u"dispatcher"_qs);
    admin->send(7, 9, terminal(5), u"请回电, 谢谢"_qs);
    for (LineClient* client : {admin.get(), dispatcher.get()}) {
        const std::optional<ReceivedLine> message = client->waitFor(line(5, 10, terminal(5)));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->fields.mid(1), (QStringList{u"8"_qs, u"1"_qs, u"请回电, 谢谢"_qs}));
    }
    for (const auto& [sub, p2, code] : {std::tuple{10, u"0"_qs, u"11"_qs}, std::tuple{10, u"1"_qs, u"12"_qs},
                                        std::tuple{11, u"13900000000,您好"_qs, u"13"_qs}}) {
        admin->send(7, sub, terminal(5), p2);
        EXPECT_EQ(admin->waitFor(line(2, 1, terminal(5)))->fields.value(1), code);
    }
}

TEST_F(GpsServerTest, StatementsChangeTheStoredVehicleAndNotesReachTheOtherSeats)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto dispatcher = seat(quiet, u"dispatcher"_qs);
    const QString memo = u"新留言 '王'"_qs;
    admin->send(7, 101, u"0"_qs,
                QString::fromLatin1(Base64::encode(Gbk::encode(
                    u"UPDATE CarInfoList SET UserMemo='%1' WHERE Car_ID=3 "_qs.arg(QString(memo).replace(u"'"_qs, u"''"_qs))))));
    admin->send(10, 100, u"0"_qs, u"0"_qs);

    QStringList first;
    for (int i = 0; i < 39; ++i) {
        first << (i == 0 ? u"'测试车'"_qs : u"'v%1'"_qs.arg(i));
    }
    const QStringList firstColumns = {
        u"Mobile_VehicleName"_qs, u"Mobile_VehicleType"_qs, u"Mobile_VehicleColor"_qs, u"Mobile_Child_Id"_qs,
        u"Mobile_VehicleEngine"_qs, u"Mobile_VehicleUnderpan"_qs, u"Mobile_Driver"_qs, u"Mobile_License"_qs,
        u"Mobile_IdentityCard"_qs, u"Mobile_Tel1"_qs, u"Mobile_Tel2"_qs, u"Mobile_Tel3"_qs, u"Mobile_Sensor_H1_H"_qs,
        u"Mobile_Sensor_H1_L"_qs, u"Mobile_Sensor_H2_H"_qs, u"Mobile_Sensor_H2_L"_qs, u"Mobile_Sensor_L1_H"_qs,
        u"Mobile_Sensor_L1_L"_qs, u"Mobile_Sensor_L2_H"_qs, u"Mobile_Sensor_L2_L"_qs, u"Mobile_Memo"_qs,
        u"Mobile_OwnerPWD"_qs, u"LinkMan1"_qs, u"LinkMan2"_qs, u"LinkMan3"_qs, u"gpsazry"_qs, u"gpsazdd"_qs, u"ywslr"_qs,
        u"sjlry"_qs, u"gpscsry"_qs, u"fwfje"_qs, u"sffs"_qs, u"csrq"_qs, u"csdd"_qs, u"clpp"_qs, u"yhxx"_qs, u"gcrq"_qs,
        u"LinkAddress"_qs, u"UserMemo"_qs};
    const QStringList secondColumns = {
        u"Mobile_SimType"_qs, u"Mobile_UnitTypeName"_qs, u"NetParameter"_qs, u"SMSCenter1"_qs, u"SMSCenter2"_qs,
        u"DB44_EnterpriseCode"_qs, u"DB44_MDT_Type"_qs, u"DB44_CompanyCode"_qs, u"DB44_VehicleRegistrationColor"_qs,
        u"DB44_VehicleRegistration_Type"_qs, u"DB44_VehicleType"_qs, u"DB44_VehicleUseType"_qs,
        u"DB44_VehicleGroupCode"_qs, u"DB44_VehicleGroupName"_qs, u"DB44_VehicleGroupCYZGZ"_qs};
    auto assign = [](const QStringList& columns, const QString& prefix) {
        QStringList parts;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            parts << columns[i] + u"='"_qs + (i == 0 ? prefix : u"v%1"_qs.arg(i)) + u"'"_qs;
        }
        return parts.join(u',');
    };
    const QString update = u"UPDATE Update_Mobile_Info SET "_qs + assign(firstColumns, u"测试车"_qs) + u" WHERE ID=4;"_qs
        + u"UPDATE Update_Mobile_Info SET "_qs + assign(secondColumns, u"移动"_qs) + u",Mobile_EditTag=1 WHERE ID=4"_qs;
    admin->send(7, 101, u"0"_qs, QString::fromLatin1(Base64::encode(Gbk::encode(update))));
    admin->send(10, 100, u"0"_qs, u"0"_qs);

    const QString note = terminal(2) + u",操作员：admin(),已派车处理"_qs;
    admin->send(7, 101, u"0"_qs, QString::fromLatin1(Base64::encode(Gbk::encode(note))));
    const std::optional<ReceivedLine> relayed = dispatcher->waitFor(line(5, 3, terminal(2)));
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->fields.value(1), u"3"_qs);
    EXPECT_EQ(relayed->fields.value(2), note);

    EXPECT_EQ(storedText(u"UserMemo"_qs, 3), memo);
    EXPECT_EQ(storedText(u"Mobile_VehicleName"_qs, 4), u"测试车"_qs);
    EXPECT_EQ(storedText(u"Mobile_EditTag"_qs, 4), u"1"_qs);
}

TEST_F(GpsServerTest, GarbageSenderIsDroppedWhileOthersGoOn)
{
    auto admin = seat(quiet, u"admin"_qs);
    LineClient garbage(quiet->port());
    for (int i = 0; i < 40; ++i) {
        garbage.sendRaw("hello there\r\n##,5,x,%%%,\r\n");
    }
    EXPECT_TRUE(garbage.waitForClose());
    admin->send(0, 5, u"1"_qs, u"0"_qs);
    EXPECT_TRUE(admin->waitFor(line(0, 5)));
}

TEST_F(GpsServerTest, FloodingClientIsDropped)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto flood = seat(quiet, u"agent"_qs);
    QByteArray burst;
    for (int i = 0; i < 20000; ++i) {
        burst += "##,0,5,MSww,\r\n";
    }
    flood->sendRaw(burst);
    EXPECT_TRUE(flood->waitForClose(10000));
    admin->send(0, 5, u"1"_qs, u"0"_qs);
    EXPECT_TRUE(admin->waitFor(line(0, 5)));
}

TEST_F(GpsServerTest, LineWithoutEndIsNotBufferedForever)
{
    auto admin = seat(quiet, u"admin"_qs);
    LineClient flood(quiet->port());
    flood.sendRaw("##,0,0," + QByteArray(5 * 1024 * 1024, 'A'));
    EXPECT_TRUE(flood.waitForClose(10000));
    admin->send(0, 5, u"1"_qs, u"0"_qs);
    EXPECT_TRUE(admin->waitFor(line(0, 5)));
}

} // namespace
