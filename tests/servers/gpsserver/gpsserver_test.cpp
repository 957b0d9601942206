/*
 * Runs the GPS server as a separate process on a seeded database and talks to it the way seats do.
 * Each seat is a LineClient connection that logs on and waits for lines of a given kind.
 * GpsServerTest seeds one SQLite database and starts three servers on it once per suite, and its
 * tests share those servers. Other tests start their own server through start or OwnFleet, some
 * with a fleet of their own. Results are checked both on the wire and in the stored tables, which
 * the server may write a moment after it sends, hence the PumpUntil polling.
 */
#include "base64.h"
#include "datetimetext.h"
#include "gbk.h"
#include "lineclient.h"
#include "linkencoder.h"
#include "pumpuntil.h"
#include "scratchdatabase.h"
#include "serverprocess.h"
#include "storage.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace {

// Every seeded user gets this password; it is passed to the seeding and sent by every log-on.
const QString Password = u"pw"_qs;

// Vehicle n is terminal 13800000000 + n; for example, 8 gives 13800000008.
// EachUserSeesOnlyTheVehiclesOfItsRange subtracts the same base to turn a terminal back into a
// vehicle.
QString terminal(int vehicle)
{
    return QString::number(13800000000LL + vehicle);
}

// Formats a stored number with fixed decimals so it compares equal to the server's text. For
// example, 113.1234567 with 6 decimals gives 113.123457.
QString number(const QVariant& value, int decimals)
{
    return QString::number(value.toDouble(), 'f', decimals);
}

// One seeded database (24 vehicles in 4 customers) and three servers on it: a quiet one
// (reports once an hour, no alarms), a busy one (reports every second) and an alarming one
// (two vehicles, many alarms).
class GpsServerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set up once for the whole suite. All three servers write into this one database file and
        // listen on ports the system picks.
        directory = new QTemporaryDir;
        url = u"sqlite:"_qs + directory->filePath(u"fleet.db"_qs);
        // The result is checked in SetUp, so a failed seed fails each test rather than stopping
        // the suite setup.
        seeded = ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {4, 24, 1, Password});
        quiet = start({u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs});
        busy = start({u"--interval"_qs, u"1"_qs, u"--alarm-rate"_qs, u"0"_qs});
        alarming = start({u"--vehicles"_qs, u"2"_qs, u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"20"_qs});
    }

    static void TearDownTestSuite()
    {
        // The servers are deleted before the temporary directory that holds their database.
        delete quiet;
        delete busy;
        delete alarming;
        delete directory;
    }

    void SetUp() override
    {
        // Fails each test at once if the seed failed or a server never got a port, and prints that
        // server's output.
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
        // The log-on is checked with EXPECT, not ASSERT, so a refused seat fails the test but the
        // client is still returned.
        EXPECT_TRUE(client->logOn(user, Password)) << user.toStdString();
        return client;
    }

    static auto line(LinkKind kind, const QString& target = QString())
    {
        return [=](const ReceivedLine& received) {
            // An empty target matches any line of the kind; otherwise the first field, the
            // terminal, must equal the target.
            return received.kind == kind && (target.isEmpty() || received.fields.value(0) == target);
        };
    }

    static auto alarmOf(const QString& target)
    {
        return [=](const ReceivedLine& received) {
            // Compares only the main type, so an alarm of any class matches, including the
            // handled-elsewhere class.
            return received.kind.mainType == LinkKinds::AlarmReport.mainType && received.fields.value(0) == target;
        };
    }

    // The payload of the position report of a stored fix, for every fix of the vehicle at
    // that time; the date and the time are fields of their own.
    static QList<QStringList> storedFixes(int vehicle, const QString& date, const QString& time)
    {
        // Opens a new connection per call and matches GpsTime against the date and time joined by
        // a space, as the report carries them. Several fixes may share that second, so every
        // matching row is returned.
        const ResultSet rows = Storage::open(url)->query(
            u"SELECT GpsValid, Latitude, Longitude, Speed, Head, UserStatu, GpsState FROM GpsTrack "
            "WHERE MobileID=? AND GpsTime=?"_qs,
            {vehicle, date + u' ' + time},
            {{u"GpsValid"_qs, ColumnType::Text}, {u"Latitude"_qs, ColumnType::Real}, {u"Longitude"_qs, ColumnType::Real},
             {u"Speed"_qs, ColumnType::Real}, {u"Head"_qs, ColumnType::Real}, {u"UserStatu"_qs, ColumnType::Text},
             {u"GpsState"_qs, ColumnType::Text}});
        QList<QStringList> payloads;
        for (const QVariantList& row : rows.rows) {
            // Rebuilds the payload in the order of a position report. That order is terminal, then
            // valid as 1 or 0 from the stored TRUE text, then latitude and longitude at 6
            // decimals. Speed at 1 decimal, heading at 0, status text, date, time and GpsState
            // follow.
            payloads << QStringList{terminal(vehicle), row[0] == u"TRUE"_qs ? u"1"_qs : u"0"_qs, number(row[1], 6), number(row[2], 6),
                                    number(row[3], 1), number(row[4], 0), row[5].toString(), date, time, row[6].toString()};
        }
        return payloads;
    }

    // The payload of the alarm report of a stored alarm, read the same way.
    static QList<QStringList> storedAlarms(const QString& target, const QString& date, const QString& time)
    {
        const ResultSet rows = Storage::open(url)->query(
            u"SELECT Longitude, Latitude, Speed, Head, AlarmName, AlarmDescription, GpsValid FROM AlarmLog "
            "WHERE Target=? AND AlarmTime=?"_qs,
            {target, date + u' ' + time},
            {{u"Longitude"_qs, ColumnType::Real}, {u"Latitude"_qs, ColumnType::Real}, {u"Speed"_qs, ColumnType::Real},
             {u"Head"_qs, ColumnType::Real}, {u"AlarmName"_qs, ColumnType::Text}, {u"AlarmDescription"_qs, ColumnType::Text},
             {u"GpsValid"_qs, ColumnType::Text}});
        QList<QStringList> payloads;
        for (const QVariantList& row : rows.rows) {
            // Alarm payloads put longitude before latitude, unlike fixes, and carry a fixed 0
            // between the time and the alarm name.
            payloads << QStringList{target, row[6] == u"TRUE"_qs ? u"1"_qs : u"0"_qs, number(row[0], 6), number(row[1], 6),
                                    number(row[2], 1), number(row[3], 0), date, time, u"0"_qs, row[4].toString(),
                                    row[5].toString()};
        }
        return payloads;
    }

    static QString storedText(const QString& column, int vehicle)
    {
        // The column name is put into the text while the id is bound. With no such vehicle the
        // result is an empty string.
        const ResultSet rows = Storage::open(url)->query(u"SELECT %1 FROM Mobile_Info WHERE ID=?"_qs.arg(column), {vehicle},
                                                         {{column, ColumnType::Text}});
        return rows.rows.value(0).value(0).toString();
    }

    // Shared by every test of the suite and set only in SetUpTestSuite.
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
    client.send(LinkKinds::Logon, u"admin"_qs, Password + u",seat(6-8-6)"_qs);
    // The accepted answer's second field matches the 24 seeded vehicles.
    const std::optional<ReceivedLine> accepted = client.waitFor(line(LinkKinds::LogOnAccepted));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->fields, (QStringList{u"1"_qs, u"24"_qs, u"登录成功"_qs, u"1"_qs}));

    struct Refusal {
        QString user;
        QString password;
        QString resultStr;
    };
    // A wrong password, a disabled user and a name made of quote text are each refused on a
    // connection of their own. The last must get the same text as a wrong password.
    for (const Refusal& refusal : {Refusal{u"admin"_qs, u"wrong"_qs, u"用户名或密码错误"_qs},
                                   Refusal{u"retired"_qs, Password, u"用户已被禁用"_qs},
                                   Refusal{u"' or '1'='1"_qs, Password, u"用户名或密码错误"_qs}}) {
        LineClient refused(quiet->port());
        refused.send(LinkKinds::Logon, refusal.user, refusal.password + u",seat(6-8-6)"_qs);
        const std::optional<ReceivedLine> answer = refused.waitFor(line(LinkKinds::LogOnRefused));
        ASSERT_TRUE(answer) << refusal.user.toStdString();
        // Every refusal carries -1, 0, the reason text and -1.
        EXPECT_EQ(answer->fields, (QStringList{u"-1"_qs, u"0"_qs, refusal.resultStr, u"-1"_qs}));
    }
}

TEST_F(GpsServerTest, NothingIsServedBeforeLogOn)
{
    LineClient client(busy->port());
    client.send(LinkKinds::Heartbeat, u"1"_qs, u"0"_qs);
    client.send(LinkKinds::TerminalCommand, terminal(1), u"0,0"_qs);
    // The server answers in order: whatever it sent for the two lines would come first.
    client.send(LinkKinds::Logon, u"admin"_qs, Password + u",seat(6-8-6)"_qs);
    // Neither line sent before the log-on may be answered: the first line received, of any kind,
    // must be the acceptance.
    const std::optional<ReceivedLine> first = client.waitFor([](const ReceivedLine&) { return true; });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, LinkKinds::LogOnAccepted);
}

TEST_F(GpsServerTest, HeartbeatIsAnswered)
{
    auto client = seat(quiet, u"admin"_qs);
    client->send(LinkKinds::Heartbeat, u"1"_qs, u"0"_qs);
    const std::optional<ReceivedLine> reply = client->waitFor(line(LinkKinds::HeartbeatReply));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->fields, QStringList{u"0"_qs});
}

TEST_F(GpsServerTest, EachUserSeesOnlyTheVehiclesOfItsRange)
{
    auto agent = seat(busy, u"agent"_qs);
    auto dispatcher = seat(busy, u"dispatcher"_qs);
    // Every third vehicle from 1, so eight of the 24; the dispatcher must see none of them.
    const QList<int> agentVehicles = {1, 4, 7, 10, 13, 16, 19, 22};
    for (auto& [client, expectOwn] : {std::pair{agent.get(), true}, std::pair{dispatcher.get(), false}}) {
        // As many different vehicles as the agent has: a full round for the agent.
        QSet<QString> seen;
        // Counts distinct terminals, not reports, so repeated reports from one vehicle do not end
        // the wait early.
        const bool enough = client->waitFor([&](const ReceivedLine& received) {
            if (received.kind == LinkKinds::PositionReport) {
                seen.insert(received.fields.value(0));
            }
            return seen.size() == agentVehicles.size();
        }).has_value();
        EXPECT_TRUE(enough) << seen.size();
        for (const QString& target : seen) {
            const int vehicle = int(target.toLongLong() - 13800000000LL);
            // The agent must see only its own vehicles, and the dispatcher none of them.
            EXPECT_EQ(agentVehicles.contains(vehicle), expectOwn) << target.toStdString();
        }
    }
}

TEST_F(GpsServerTest, EveryVehicleReportsAtTheStatedInterval)
{
    auto admin = seat(busy, u"admin"_qs);
    QHash<QString, int> reports;
    // Watches for five seconds. The predicate turns true on the first line after the deadline, and
    // the 6000 ms limit ends the wait if no line comes.
    const QDeadlineTimer watched(5000);
    admin->waitFor([&](const ReceivedLine& received) {
        if (received.kind == LinkKinds::PositionReport) {
            ++reports[received.fields.value(0)];
        }
        return watched.hasExpired();
    }, 6000);
    // Every vehicle but the silent ones, each once a second.
    ASSERT_GE(reports.size(), 22);
    // At a 1 s interval a 5 s window holds about five reports per vehicle, and at least 4 are
    // required.
    for (auto it = reports.cbegin(); it != reports.cend(); ++it) {
        EXPECT_GE(it.value(), 4) << it.key().toStdString();
    }
}

// Every command reads by its terminal's form: one it takes is forwarded, sent and then answered
// by the terminal; one it cannot read, or a terminal that cannot be reached, gets its result alone.
TEST_F(GpsServerTest, CommandsAreReadAsTheirTerminalsReadThem)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto agent = seat(quiet, u"agent"_qs);
    struct Case {
        const char* name;
        LineClient* client;
        int vehicle;
        QString payload;
        // Results, and the terminal's answer as the live table shows it.
        QStringList heard;
    };
    // Each admin case uses a vehicle of its own, so answers keyed by terminal cannot mix. Vehicle
    // 2 appears twice, but once per seat, and the two seats' answers are kept apart. Port 65535 is
    // accepted; 65536, 655350 and 0 are not.
    const Case cases[] = {
        {"Fixed", admin.get(), 1, u"6,0"_qs, {u"0"_qs, u"6"_qs, u"清除报警:报警已清除"_qs}},
        {"FamilyOneDateAndTime", admin.get(), 2, u"77,2024-05-01 08:00:00"_qs,
         {u"0"_qs, u"6"_qs, u"历史数据回传:自2024-05-01 08:00:00起回传"_qs}},
        {"FamilyEightFence", admin.get(), 3, u"12,1,1,113.123456,23.123456,113.5,23.5"_qs,
         {u"0"_qs, u"6"_qs, u"电子围栏:1号围栏已设置"_qs}},
        {"FamilyEightEmptyTexts", admin.get(), 4, u"92,11111111,11111111,11111111,0,,"_qs,
         {u"0"_qs, u"6"_qs, u"手机报警配置:设置成功"_qs}},
        {"FamilyEightCustomAlarm", admin.get(), 5, u"10,1,1,1"_qs, {u"0"_qs, u"6"_qs, u"自定义报警:设置成功"_qs}},
        {"DispatchTextOfJtt808", admin.get(), 6, u"10,0,YWJj"_qs, {u"0"_qs, u"6"_qs, u"调度信息:终端已收到"_qs}},
        {"EmptyPayload", admin.get(), 7, QString(), {u"0"_qs, u"6"_qs, u"电话号码:设置成功"_qs}},
        {"WrongFieldCount", admin.get(), 8, u"46,1,2"_qs, {u"1"_qs}},
        {"NotANumber", admin.get(), 9, u"1,abc,10"_qs, {u"1"_qs}},
        {"IntervalBelowItsRange", admin.get(), 10, u"1,2,10"_qs, {u"1"_qs}},
        {"UnknownCode", admin.get(), 11, u"999,0"_qs, {u"1"_qs}},
        {"GarbageBase64", admin.get(), 12, u"37,5,@@@"_qs, {u"1"_qs}},
        {"CentreAtTheHighestPort", admin.get(), 13, u"17,10.0.0.1,65535,3"_qs, {u"0"_qs, u"6"_qs, u"中心IP:10.0.0.1:65535"_qs}},
        {"CentreBeyondThePorts", admin.get(), 14, u"17,10.0.0.1,65536,3"_qs, {u"1"_qs}},
        {"NewAddressBeyondThePorts", admin.get(), 16, u"48,1,10.0.0.1,655350"_qs, {u"1"_qs}},
        {"NewAddressAtPortZero", admin.get(), 17, u"48,2,10.0.0.1,0"_qs, {u"1"_qs}},
        {"NoReportInterval", admin.get(), 18, u"45,0"_qs, {u"0"_qs, u"6"_qs, u"回传间隔:已恢复默认间隔"_qs}},
        {"SilentVehicle", admin.get(), 20, u"6,0"_qs, {u"2"_qs}},
        {"OutsideTheRange", agent.get(), 2, u"6,0"_qs, {u"3"_qs}},
    };
    // All commands are sent before any answer is read; the answers are then sorted per seat and
    // per terminal.
    for (const Case& test : cases) {
        test.client->send(LinkKinds::TerminalCommand, terminal(test.vehicle), test.payload);
    }
    std::map<LineClient*, QHash<QString, QStringList>> heard;
    for (LineClient* client : {admin.get(), agent.get()}) {
        QHash<QString, QStringList>& byTerminal = heard[client];
        // True once every case of this seat has at least as many answers as expected; the other
        // seat's cases are skipped.
        const auto complete = [&] {
            return std::all_of(std::begin(cases), std::end(cases), [&](const Case& test) {
                return test.client != client || byTerminal.value(terminal(test.vehicle)).size() >= test.heard.size();
            });
        };
        client->waitFor([&](const ReceivedLine& received) {
            if (received.kind == LinkKinds::CommandResult) {
                // A command the terminal took gathers result 0, then 6, then the terminal's
                // answer.
                byTerminal[received.fields.value(0)] << received.fields.value(int(SendResultField::SendResp));
            } else if (received.kind == LinkKinds::ControlReply) {
                // Each terminal answer must have operation type 2, and is recorded as its scribe
                // and content joined by a colon.
                EXPECT_EQ(received.fields.value(int(OperationField::OperateType)), u"2"_qs);
                byTerminal[received.fields.value(0)] << received.fields.value(int(OperationField::OperateScribe)) + u':'
                        + received.fields.value(int(OperationField::OperateContent));
            }
            return complete();
        });
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(heard[test.client].value(terminal(test.vehicle)), test.heard);
        // A lone result 1 means the command was not read, which the server also logs for that
        // terminal.
        if (test.heard == QStringList{u"1"_qs}) {
            EXPECT_TRUE(quiet->output().contains(u"command to %1 is not interpreted"_qs.arg(terminal(test.vehicle))));
        }
    }
}

// Cutting fuel and power stops the vehicle where it is; the terminal answers each command.
TEST_F(GpsServerTest, FuelCutStopsTheVehicleUntilRestored)
{
    auto admin = seat(quiet, u"admin"_qs);
    // Sends a command to vehicle 8 and returns the fields of its next control reply, or an empty
    // list on time-out.
    const auto answered = [&](const QString& payload) {
        admin->send(LinkKinds::TerminalCommand, terminal(8), payload);
        const std::optional<ReceivedLine> reply = admin->waitFor(line(LinkKinds::ControlReply, terminal(8)));
        return reply ? reply->fields : QStringList();
    };
    // Command 0,0 asks vehicle 8 for a report at once, so its state can be read without waiting
    // out the hour-long interval.
    const auto rollCall = [&] {
        admin->send(LinkKinds::TerminalCommand, terminal(8), u"0,0"_qs);
        const std::optional<ReceivedLine> report = admin->waitFor(line(LinkKinds::PositionReport, terminal(8)));
        return report ? report->fields : QStringList();
    };
    // 11,1 cuts and 11,0 restores; each reply ends with the operation text and its label.
    EXPECT_EQ(answered(u"11,1"_qs), (QStringList{terminal(8), u"2"_qs, u"已断开油电供应"_qs, u"油电控制"_qs}));
    const QStringList stopped = rollCall();
    ASSERT_FALSE(stopped.isEmpty());
    // While cut, the speed stays 0.0 and the detail text is the same fuel-cut text the simulator
    // uses.
    EXPECT_EQ(stopped.value(int(PositionField::Speed)), u"0.0"_qs);
    EXPECT_EQ(stopped.value(int(PositionField::DetailText)), u"断油断电"_qs);

    EXPECT_EQ(answered(u"11,0"_qs), (QStringList{terminal(8), u"2"_qs, u"已恢复油电供应"_qs, u"油电控制"_qs}));
    const QStringList going = rollCall();
    ASSERT_FALSE(going.isEmpty());
    EXPECT_NE(going.value(int(PositionField::DetailText)), u"断油断电"_qs);
}

// On a fleet that reports once an hour, a tracking command makes its vehicle report every second.
TEST_F(GpsServerTest, TrackingCommandSetsHowOftenTheVehicleReports)
{
    // A server of its own, so vehicle 6 does not go on reporting every second on the shared quiet
    // server after the test.
    const std::unique_ptr<ServerProcess> server(start({u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs}));
    ASSERT_NE(server->port(), 0);
    LineClient admin(server->port());
    ASSERT_TRUE(admin.logOn(u"admin"_qs, Password));
    admin.send(LinkKinds::TerminalCommand, terminal(6), u"32,1,1"_qs);
    const std::optional<ReceivedLine> reply = admin.waitFor(line(LinkKinds::ControlReply, terminal(6)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->fields.value(int(OperationField::OperateContent)), u"间隔1秒，每1条上传"_qs);
    QList<QDateTime> reported;
    admin.waitFor([&](const ReceivedLine& received) {
        if (received.kind == LinkKinds::PositionReport && received.fields.value(0) == terminal(6)) {
            reported << DateTimeText::combine(received.fields.value(int(PositionField::GpsDate)),
                                              received.fields.value(int(PositionField::GpsTime)));
        }
        return reported.size() == 3;
    }, 8000);
    ASSERT_EQ(reported.size(), 3);
    for (qsizetype i = 1; i < reported.size(); ++i) {
        // Times come from the reports' own date and time fields; at the commanded 1 s, neighbours
        // may be at most 2 s apart.
        EXPECT_LE(reported[i - 1].secsTo(reported[i]), 2) << reported[i].toString(u"HH:mm:ss"_qs).toStdString();
    }
}

TEST_F(GpsServerTest, LateResultNeverReachesAnotherConnection)
{
    auto gone = seat(quiet, u"admin"_qs);
    // The first result arrives; then the connection is closed while the command's later results
    // are still due.
    gone->send(LinkKinds::TerminalCommand, terminal(1), u"46,1"_qs);
    ASSERT_TRUE(gone->waitFor(line(LinkKinds::CommandResult, terminal(1))));
    gone.reset();
    // Opened right after the close and not yet logged on, so any line it gets before the
    // acceptance would have come from elsewhere.
    LineClient fresh(quiet->port());
    // A later command's "sent" comes after the first one's would have.
    auto other = seat(quiet, u"admin"_qs);
    other->send(LinkKinds::TerminalCommand, terminal(1), u"46,1"_qs);
    ASSERT_TRUE(other->waitFor([](const ReceivedLine& received) {
        return received.kind == LinkKinds::CommandResult && received.fields.value(1) == u"6"_qs;
    }));
    // The new connection's first line must be the acceptance, so the closed seat's late result did
    // not reach it.
    fresh.send(LinkKinds::Logon, u"admin"_qs, Password + u",seat(6-8-6)"_qs);
    const std::optional<ReceivedLine> first = fresh.waitFor([](const ReceivedLine&) { return true; });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, LinkKinds::LogOnAccepted);
}

TEST_F(GpsServerTest, RollCallReportsTheStoredFixAtOnce)
{
    auto admin = seat(quiet, u"admin"_qs);
    admin->send(LinkKinds::TerminalCommand, terminal(3), u"0,0"_qs);
    // The 2000 ms limit shows the roll call is answered at once, not at the hour-long interval.
    const std::optional<ReceivedLine> report = admin->waitFor(line(LinkKinds::PositionReport, terminal(3)), 2000);
    ASSERT_TRUE(report);
    const QString date = report->fields.value(int(PositionField::GpsDate));
    const QString time = report->fields.value(int(PositionField::GpsTime));
    // Another fix of the vehicle may be stored in the same second: wait for this one.
    EXPECT_TRUE(PumpUntil([&] { return storedFixes(3, date, time).contains(report->fields); })) << report->fields.join(u'|').toStdString();
    EXPECT_TRUE(report->fields.value(int(PositionField::StatusText)).contains(u' '));
}

TEST_F(GpsServerTest, StopCommandEndsTheReportsToThatSeat)
{
    auto admin = seat(busy, u"admin"_qs);
    ASSERT_TRUE(admin->waitFor(line(LinkKinds::PositionReport, terminal(1)), 3000));
    // 67,0 stops vehicle 1's reports to this seat; waiting for the result makes sure it was
    // handled before counting starts.
    admin->send(LinkKinds::TerminalCommand, terminal(1), u"67,0"_qs);
    ASSERT_TRUE(admin->waitFor(line(LinkKinds::CommandResult, terminal(1))));
    // Two more rounds of the simulator, told by another vehicle's reports.
    int rounds = 0;
    int stopped = 0;
    const bool waited = admin->waitFor([&](const ReceivedLine& received) {
        if (received.kind == LinkKinds::PositionReport) {
            // Counts vehicle 1's reports after the stop and uses vehicle 2's reports, one per
            // second on the busy server, as the clock.
            stopped += received.fields.value(0) == terminal(1) ? 1 : 0;
            rounds += received.fields.value(0) == terminal(2) ? 1 : 0;
        }
        return rounds == 2;
    }).has_value();
    EXPECT_TRUE(waited);
    EXPECT_EQ(stopped, 0);
}

TEST_F(GpsServerTest, AlarmHandlingReachesTheOtherSeats)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto dispatcher = seat(quiet, u"dispatcher"_qs);
    // 1,0 takes the alarm, 2,3 with a name masks it for three hours, and the completion 1,0 ends
    // it. The dispatcher gets a relay for each, naming the operator.
    admin->send(LinkKinds::AlarmHandling, terminal(2), u"1,0"_qs);
    const std::optional<ReceivedLine> taken = dispatcher->waitFor(line(LinkKinds::AlarmHandlingRelay, terminal(2)));
    ASSERT_TRUE(taken);
    // Relays carry the terminal and 7, then 0 while handling and 1 once completed, then the text.
    EXPECT_EQ(taken->fields, (QStringList{terminal(2), u"7"_qs, u"0"_qs, u"admin已接警处理"_qs}));

    admin->send(LinkKinds::AlarmHandling, terminal(2), u"2,3,超速报警"_qs);
    const std::optional<ReceivedLine> masked = dispatcher->waitFor(line(LinkKinds::AlarmHandlingRelay, terminal(2)));
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->fields, (QStringList{terminal(2), u"7"_qs, u"0"_qs, u"admin已屏蔽报警3小时"_qs}));

    admin->send(LinkKinds::AlarmCompletion, terminal(2), u"1,0"_qs);
    const std::optional<ReceivedLine> completed = dispatcher->waitFor(line(LinkKinds::AlarmHandlingRelay, terminal(2)));
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->fields, (QStringList{terminal(2), u"7"_qs, u"1"_qs, u"admin已完成报警处理"_qs}));
    // The seat that acted gets no relay of its own actions within 500 ms.
    EXPECT_FALSE(admin->waitFor(line(LinkKinds::AlarmHandlingRelay), 500));
}

TEST_F(GpsServerTest, AlarmsCarryTheStoredAlarmAndReachOtherSeatsOfAVehicleInHandlingAsClassTen)
{
    // Both seats log on as admin on the alarming server, which raises many alarms for its two
    // vehicles.
    auto handling = seat(alarming, u"admin"_qs);
    auto other = seat(alarming, u"admin"_qs);
    handling->send(LinkKinds::AlarmHandling, terminal(1), u"1,0"_qs);
    // The relay at the other seat shows that vehicle 1 is in handling before any alarm is awaited.
    ASSERT_TRUE(other->waitFor(line(LinkKinds::AlarmHandlingRelay, terminal(1))));
    const std::optional<ReceivedLine> atOther = other->waitFor(alarmOf(terminal(1)), 10000);
    ASSERT_TRUE(atOther);
    // The other seat gets vehicle 1's alarms under the handled-elsewhere class; the handling seat
    // gets them under some other class.
    EXPECT_EQ(atOther->kind, LinkKinds::AlarmReport.withSubType(LinkKinds::HandledElsewhereAlarmClass));
    const std::optional<ReceivedLine> atHandler = handling->waitFor(alarmOf(terminal(1)), 10000);
    ASSERT_TRUE(atHandler);
    EXPECT_NE(atHandler->kind.subType, LinkKinds::HandledElsewhereAlarmClass);
    // The writer thread stores what the seats were sent; on a busy machine it may come a moment later.
    for (const ReceivedLine& alarm : {*atOther, *atHandler}) {
        // Both payloads must match a stored alarm at that target and time, whatever class each
        // seat saw.
        EXPECT_TRUE(PumpUntil([&] {
            return storedAlarms(terminal(1), alarm.fields.value(int(AlarmField::AlarmDate)), alarm.fields.value(int(AlarmField::AlarmTime)))
                .contains(alarm.fields);
        }, 5000)) << alarm.fields.join(u'|').toStdString();
    }
}

TEST_F(GpsServerTest, OwnerMessagePrivacyAndSms)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto dispatcher = seat(quiet, u"dispatcher"_qs);
    // The message goes back to the sender as well as to the other seat, as terminal, 8, 1 and the
    // text.
    admin->send(LinkKinds::OwnerMessage, terminal(5), u"请回电, 谢谢"_qs);
    for (LineClient* client : {admin.get(), dispatcher.get()}) {
        const std::optional<ReceivedLine> message = client->waitFor(line(LinkKinds::OwnerMessageRelay, terminal(5)));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->fields, (QStringList{terminal(5), u"8"_qs, u"1"_qs, u"请回电, 谢谢"_qs}));
    }
    // Privacy 0, privacy 1 and an SMS are answered to the sending seat with command results 11, 12
    // and 13.
    for (const auto& [kind, p2, code] : {std::tuple{LinkKind(LinkKinds::Privacy), u"0"_qs, u"11"_qs},
                                         std::tuple{LinkKind(LinkKinds::Privacy), u"1"_qs, u"12"_qs},
                                         std::tuple{LinkKind(LinkKinds::Sms), u"13900000000,5oKo5aW9,13800138000"_qs, u"13"_qs}}) {
        admin->send(kind, terminal(5), p2);
        const std::optional<ReceivedLine> result = admin->waitFor(line(LinkKinds::CommandResult, terminal(5)));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->fields, (QStringList{terminal(5), code}));
    }
}

TEST_F(GpsServerTest, StatementsChangeTheStoredVehicleAndNotesReachTheOtherSeats)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto dispatcher = seat(quiet, u"dispatcher"_qs);
    const QString memo = u"新留言 '王'"_qs;
    // Statements travel as base64 of GBK text. The memo's quote is doubled for SQL, and the stored
    // memo must come back with a single quote.
    admin->send(LinkKinds::StatementOrNote, u"0"_qs,
                QString::fromLatin1(Base64::encode(Gbk::encode(
                    u"UPDATE CarInfoList SET UserMemo='%1' WHERE Car_ID=3 "_qs.arg(QString(memo).replace(u"'"_qs, u"''"_qs))))));
    // Each batch of statements is followed by a reload request.
    admin->send(LinkKinds::DataReload, u"0"_qs, u"0"_qs);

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
    // Builds col='value' pairs, where the first column gets prefix and column i gets v<i>. For
    // example, columns {A, B} with prefix x give A='x',B='v1'.
    auto assign = [](const QStringList& columns, const QString& prefix) {
        QStringList parts;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            parts << columns[i] + u"='"_qs + (i == 0 ? prefix : u"v%1"_qs.arg(i)) + u"'"_qs;
        }
        return parts.join(u',');
    };
    // Two statements in one text, split by a semicolon; the second also sets Mobile_EditTag to 1.
    const QString update = u"UPDATE Update_Mobile_Info SET "_qs + assign(firstColumns, u"测试车"_qs) + u" WHERE ID=4;"_qs
        + u"UPDATE Update_Mobile_Info SET "_qs + assign(secondColumns, u"移动"_qs) + u",Mobile_EditTag=1 WHERE ID=4"_qs;
    admin->send(LinkKinds::StatementOrNote, u"0"_qs, QString::fromLatin1(Base64::encode(Gbk::encode(update))));
    admin->send(LinkKinds::DataReload, u"0"_qs, u"0"_qs);

    // A text that starts with a terminal and the operator part is relayed to the other seats as an
    // operation note.
    const QString note = terminal(2) + u",操作员：admin(),已派车处理"_qs;
    admin->send(LinkKinds::StatementOrNote, u"0"_qs, QString::fromLatin1(Base64::encode(Gbk::encode(note))));
    const std::optional<ReceivedLine> relayed = dispatcher->waitFor(line(LinkKinds::OperationNote, terminal(2)));
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->fields, (QStringList{terminal(2), u"3"_qs, note, u"操作记录"_qs}));

    // Read only after the note's relay, which was sent after the statements on the same
    // connection. UserMemo and vehicle 4's values must show in Mobile_Info, though the statements
    // named CarInfoList and Update_Mobile_Info.
    EXPECT_EQ(storedText(u"UserMemo"_qs, 3), memo);
    EXPECT_EQ(storedText(u"Mobile_VehicleName"_qs, 4), u"测试车"_qs);
    EXPECT_EQ(storedText(u"Mobile_EditTag"_qs, 4), u"1"_qs);
}

TEST_F(GpsServerTest, OversizedNoteIsRefusedAndTheNextOneRelayed)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto dispatcher = seat(quiet, u"dispatcher"_qs);
    // Builds a note for vehicle 5 in the same base64-of-GBK form.
    const auto note = [](const QString& text) { return QString::fromLatin1(Base64::encode(Gbk::encode(terminal(5) + u",操作员：admin(),"_qs + text))); };
    // 768 × 1024 copies of one two-byte GBK character: 1.5 MiB of GBK, or 2 MiB of base64.
    admin->send(LinkKinds::StatementOrNote, u"0"_qs, note(QString(768 * 1024, u'长')));
    admin->send(LinkKinds::StatementOrNote, u"0"_qs, note(u"正常"_qs));
    // The first note relayed for vehicle 5 must be the normal one, so the oversized one never went
    // out.
    const std::optional<ReceivedLine> relayed = dispatcher->waitFor(line(LinkKinds::OperationNote, terminal(5)));
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->fields.value(int(OperationField::OperateContent)), terminal(5) + u",操作员：admin(),正常"_qs);
    EXPECT_TRUE(quiet->output().contains(u"refusing a "_qs));
}

TEST_F(GpsServerTest, GarbageSenderIsDroppedWhileOthersGoOn)
{
    auto admin = seat(quiet, u"admin"_qs);
    LineClient garbage(quiet->port());
    for (int i = 0; i < 40; ++i) {
        // Forty writes of lines that do not follow the protocol.
        garbage.sendRaw("hello there\r\n##,5,x,%%%,\r\n");
    }
    // The server closes this connection, and the admin seat is still answered.
    EXPECT_TRUE(garbage.waitForClose());
    admin->send(LinkKinds::Heartbeat, u"1"_qs, u"0"_qs);
    EXPECT_TRUE(admin->waitFor(line(LinkKinds::HeartbeatReply)));
}

TEST_F(GpsServerTest, FloodingClientIsDropped)
{
    auto admin = seat(quiet, u"admin"_qs);
    auto flood = seat(quiet, u"agent"_qs);
    QByteArray burst;
    for (int i = 0; i < 20000; ++i) {
        // Each line is 14 bytes, so the burst is 280000 bytes in one write.
        burst += "##,0,5,MSww,\r\n";
    }
    // Counted first, because earlier tests on this server may have logged drops too.
    const qsizetype dropsBefore = quiet->output().count(u"for flooding"_qs);
    flood->sendRaw(burst);
    EXPECT_TRUE(flood->waitForClose(10000));
    admin->send(LinkKinds::Heartbeat, u"1"_qs, u"0"_qs);
    EXPECT_TRUE(admin->waitFor(line(LinkKinds::HeartbeatReply)));
    // Answered after the whole burst was handled: one line for the one drop.
    EXPECT_EQ(quiet->output().count(u"for flooding"_qs), dropsBefore + 1);
}

TEST_F(GpsServerTest, LineWithoutEndIsNotBufferedForever)
{
    auto admin = seat(quiet, u"admin"_qs);
    LineClient flood(quiet->port());
    // 5 MiB with no line end after the start of a line; the server must close the connection
    // rather than keep buffering.
    flood.sendRaw("##,0,0," + QByteArray(5 * 1024 * 1024, 'A'));
    EXPECT_TRUE(flood.waitForClose(10000));
    admin->send(LinkKinds::Heartbeat, u"1"_qs, u"0"_qs);
    EXPECT_TRUE(admin->waitFor(line(LinkKinds::HeartbeatReply)));
}

// Wrong log-ons pipelined on one connection are checked one per connection wait, and while
// they are, the other seats get their reports as ever.
TEST_F(GpsServerTest, PipelinedWrongLogOnsHoldNoSeatBack)
{
    auto admin = seat(busy, u"admin"_qs);
    // Waiting for one report first makes sure reports are flowing before the gaps are timed.
    ASSERT_TRUE(admin->waitFor(line(LinkKinds::PositionReport)));
    LineClient guesser(busy->port());
    QByteArray guesses;
    for (int i = 0; i < 30; ++i) {
        // Thirty log-ons with unknown names, all sent in one write.
        guesses += LinkEncoder::LogonLine(u"nobody%1"_qs.arg(i), u"guess"_qs, u"host"_qs, u"6-8-6"_qs);
    }
    guesser.sendRaw(guesses);
    qint64 longestGapMs = 0;
    QElapsedTimer sinceLast;
    sinceLast.start();
    const QDeadlineTimer watched(3000);
    admin->waitFor([&](const ReceivedLine& received) {
        if (received.kind == LinkKinds::PositionReport) {
            // restart returns the time since the previous report and starts timing the next gap,
            // so this keeps the longest gap.
            longestGapMs = qMax(longestGapMs, sinceLast.restart());
        }
        return watched.hasExpired();
    }, 4000);
    EXPECT_LT(longestGapMs, 500);
    int refusals = 0;
    // Collects whatever refusals arrive within 100 ms and never ends the wait early.
    guesser.waitFor([&](const ReceivedLine& received) {
        refusals += received.kind == LinkKinds::LogOnRefused ? 1 : 0;
        return false;
    }, 100);
    // One at once and one after each second's wait.
    EXPECT_GE(refusals, 2);
    EXPECT_LE(refusals, 4);
}

TEST_F(GpsServerTest, UnknownNameTakesAsLongToRefuseAsAKnownOne)
{
    const std::unique_ptr<ServerProcess> server(start({u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs}));
    ASSERT_NE(server->port(), 0);
    // Times one refusal from sending to answer. It takes at least 1 ms, so a median is never 0 and
    // the ratio never divides by zero.
    const auto refusalMs = [&](const QString& name) {
        LineClient client(server->port());
        QElapsedTimer timer;
        timer.start();
        client.send(LinkKinds::Logon, name, u"wrong,host(6-8-6)"_qs);
        EXPECT_TRUE(client.waitFor(line(LinkKinds::LogOnRefused))) << name.toStdString();
        return qMax<qint64>(1, timer.elapsed());
    };
    // The middle element of the sorted times; with five samples, the third.
    const auto median = [](QList<qint64> times) {
        std::sort(times.begin(), times.end());
        return double(times[times.size() / 2]);
    };
    // Taken in turns, so that whatever else the machine does weighs on both alike. A name that
    // is not checked at all answers in well under a hundredth of the time.
    QList<qint64> known;
    QList<qint64> unknown;
    // Five seeded names and five ghost_ names that do not exist, taken alternately.
    for (const QString& name : {u"admin"_qs, u"agent"_qs, u"dispatcher"_qs, u"watcher"_qs, u"retired"_qs}) {
        known << refusalMs(name);
        unknown << refusalMs(u"ghost_"_qs + name);
    }
    const double ratio = median(unknown) / median(known);
    // The two medians must be within a factor of three of each other, either way.
    EXPECT_GT(ratio, 0.33) << median(known) << " ms vs " << median(unknown) << " ms";
    EXPECT_LT(ratio, 3.0) << median(known) << " ms vs " << median(unknown) << " ms";
}

// More log-ons at once than the checks may hold: each is answered, those beyond plainly refused.
TEST_F(GpsServerTest, LogOnsBeyondThePasswordChecksAreRefusedAsBusy)
{
    const std::unique_ptr<ServerProcess> server(start({u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs}));
    ASSERT_NE(server->port(), 0);
    std::vector<std::unique_ptr<LineClient>> clients;
    // Forty connections each send a wrong log-on before any answer is read.
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<LineClient>(server->port()));
        clients.back()->send(LinkKinds::Logon, u"crowd%1"_qs.arg(i), u"wrong,host(6-8-6)"_qs);
    }
    int refusedAsBusy = 0;
    for (const std::unique_ptr<LineClient>& client : clients) {
        // Every one must be answered within 15 s, as a refusal of either kind.
        const std::optional<ReceivedLine> answer = client->waitFor(line(LinkKinds::LogOnRefused), 15000);
        ASSERT_TRUE(answer);
        // Only the busy text is counted here; at least 40 − 2 − 16 = 22 must carry it.
        refusedAsBusy += answer->fields.value(int(LogResultField::ResultStr)) == u"服务器忙，请稍后再试"_qs ? 1 : 0;
    }
    // Two checks run and sixteen wait; the others are refused at once.
    EXPECT_GE(refusedAsBusy, 40 - 2 - 16);
}

// Connections that never log on are closed after the time-out, and however many there are, a
// seat still gets in.
TEST_F(GpsServerTest, IdleConnectionsAreClosedAndLockNoSeatOut)
{
    // The server has a 1 s log-on time-out and is its own, so the idle connections do not load the
    // shared servers.
    const std::unique_ptr<ServerProcess> server(start({u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs, u"--logon-timeout"_qs, u"1"_qs}));
    ASSERT_NE(server->port(), 0);
    std::vector<std::unique_ptr<LineClient>> idle;
    // 300 connections that send nothing.
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<LineClient>(server->port()));
    }
    LineClient newcomer(server->port());
    // The seat must get in while all 300 are still open.
    EXPECT_TRUE(newcomer.logOn(u"admin"_qs, Password));
    // The last idle connection must be closed within 5 s, given the 1 s time-out.
    EXPECT_TRUE(idle.back()->waitForClose(5000));
    newcomer.send(LinkKinds::Heartbeat, u"1"_qs, u"0"_qs);
    EXPECT_TRUE(newcomer.waitFor(line(LinkKinds::HeartbeatReply)));
}

// A seeded fleet of its own (by default 24 vehicles in 4 customers) for tests that stop, kill,
// block or load its server.
struct OwnFleet {
    // Seeding in the constructor body uses url, which is ready by then. Members are initialized
    // first, in declaration order, and directory comes before the url that takes its path.
    explicit OwnFleet(int vehicles = 24) { seeded = ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {4, vehicles, 0, Password}); }

    std::unique_ptr<ServerProcess> start(const QStringList& options) const
    {
        // Alarms are always off; the caller's options are appended after the fixed ones.
        return std::make_unique<ServerProcess>(
            QStringLiteral(ORVA_GPSSERVER),
            QStringList{u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs, u"--simulate"_qs, u"--alarm-rate"_qs, u"0"_qs} + options);
    }

    qint64 trackRows() const
    {
        // The row count of GpsTrack, read through a new connection on each call.
        return Storage::open(url)->query(u"SELECT COUNT(*) AS n FROM GpsTrack"_qs, {}, {{u"n"_qs, ColumnType::Integer}}).rows[0][0].toLongLong();
    }

    QTemporaryDir directory;
    QString url = u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs);
    bool seeded = false;
};

// However the server ends, even killed, each vehicle's stored current and daily last position is
// its newest fix in the track: they are written in one transaction.
TEST(GpsServerEnd, EndedServerLeavesEveryLastPositionWithItsTrack)
{
    struct Ending {
        int signal;
        int exitCode;
    };
    // SIGTERM and SIGINT are expected to end the server with code 0, and stop is expected to
    // return -1 after SIGKILL.
    for (const Ending ending : {Ending{SIGTERM, 0}, Ending{SIGINT, 0}, Ending{SIGKILL, -1}}) {
        SCOPED_TRACE(ending.signal);
        // A new database for each ending, so no ending sees another's rows.
        const OwnFleet fleet;
        ASSERT_TRUE(fleet.seeded);
        const std::unique_ptr<ServerProcess> server = fleet.start({u"--interval"_qs, u"1"_qs});
        ASSERT_NE(server->port(), 0);
        // A few rounds of reports.
        ASSERT_TRUE(PumpUntil([&] { return fleet.trackRows() >= 60; }, 20000));
        EXPECT_EQ(server->stop(ending.signal), ending.exitCode);
        // For each vehicle, compares the newest track time with its LastGpsLog row and with the
        // EveryDayLastGpsLog row of that day. The day is matched on the first 10 characters of
        // GpsTime. A missing row yields a null that fails the comparison.
        const ResultSet rows = Storage::open(fleet.url)->query(
            u"SELECT t.MobileID AS id, MAX(t.GpsTime) AS newest, MAX(l.GpsTime) AS last, MAX(d.GpsTime) AS daily "
            "FROM GpsTrack t LEFT JOIN LastGpsLog l ON l.MobileID=t.MobileID "
            "LEFT JOIN EveryDayLastGpsLog d ON d.MobileID=t.MobileID AND d.LogDay=substr(t.GpsTime, 1, 10) GROUP BY t.MobileID"_qs,
            {},
            {{u"id"_qs, ColumnType::Integer}, {u"newest"_qs, ColumnType::DateTime}, {u"last"_qs, ColumnType::DateTime},
             {u"daily"_qs, ColumnType::DateTime}});
        // Every vehicle but the silent ones.
        ASSERT_GE(rows.rows.size(), 20);
        for (const QVariantList& row : rows.rows) {
            EXPECT_EQ(row[2].toString(), row[1].toString()) << "vehicle " << row[0].toLongLong();
            EXPECT_EQ(row[3].toString(), row[1].toString()) << "vehicle " << row[0].toLongLong();
        }
    }
}

// While another connection holds the database's write lock, seats still get every report at
// once, and each report is stored once the lock is gone.
TEST(GpsServerStorage, SeatsAreServedWhileTheDatabaseIsLockedAndNothingIsLost)
{
    const OwnFleet fleet;
    ASSERT_TRUE(fleet.seeded);
    const std::unique_ptr<ServerProcess> server = fleet.start({u"--interval"_qs, u"1"_qs});
    ASSERT_NE(server->port(), 0);
    LineClient admin(server->port());
    ASSERT_TRUE(admin.logOn(u"admin"_qs, Password));
    // Reports are flowing before the database is blocked.
    ASSERT_TRUE(admin.waitFor([](const ReceivedLine& received) { return received.kind == LinkKinds::PositionReport; }));

    const std::unique_ptr<Storage> blocker = Storage::open(fleet.url);
    // Held through the 3 s wait below, then rolled back.
    blocker->transaction();
    QSet<QString> received;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceLast;
    sinceLast.start();
    const QDeadlineTimer locked(3000);
    admin.waitFor([&](const ReceivedLine& line) {
        if (line.kind == LinkKinds::PositionReport) {
            longestGapMs = qMax(longestGapMs, sinceLast.restart());
            // Keyed by terminal and the report's own date and time, the same form the stored rows
            // are turned into below.
            received.insert(line.fields.value(0) + u'|' + line.fields.value(int(PositionField::GpsDate)) + u' '
                            + line.fields.value(int(PositionField::GpsTime)));
        }
        return locked.hasExpired();
    }, 4000);
    blocker->rollback();
    // At a 1 s interval, no gap between reports may reach a second while storage is blocked.
    EXPECT_LT(longestGapMs, 1000);
    // At least 40 distinct fixes must arrive in the 3 s.
    ASSERT_GE(received.size(), 40);

    const auto stored = [&] {
        const ResultSet rows = Storage::open(fleet.url)->query(u"SELECT MobileID, GpsTime FROM GpsTrack"_qs, {},
                                                               {{u"MobileID"_qs, ColumnType::Integer}, {u"GpsTime"_qs, ColumnType::DateTime}});
        QSet<QString> fixes;
        for (const QVariantList& row : rows.rows) {
            // The stored id goes back to its terminal and the time to text, giving the same key as
            // the received set.
            fixes.insert(terminal(int(row[0].toLongLong())) + u'|' + row[1].toString());
        }
        return fixes;
    };
    // Every received fix must be stored within 10 s of the rollback.
    EXPECT_TRUE(PumpUntil([&] { return stored().contains(received); }, 10000));
}

// On PostgreSQL each day's fixes go to a partition of their own, made before the day begins, so
// that the index a fix goes into holds that day only.
TEST(GpsServerPostgres, EachDaysTrackHasAPartitionOfItsOwn)
{
    const std::unique_ptr<ScratchDatabase> database = ScratchDatabase::create();
    // Without a scratch PostgreSQL database the test is skipped, unless this run requires one, in
    // which case it fails.
    if (!database) {
        if (ScratchDatabase::requiredByThisRun()) {
            FAIL() << "ORVA_TEST_POSTGRES_URL is not set but this run requires PostgreSQL";
        }
        GTEST_SKIP() << "ORVA_TEST_POSTGRES_URL is not set; scripts/test sets it";
    }
    // Two customers and eight vehicles.
    ASSERT_TRUE(ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), database->url(), {2, 8, 0, Password}));
    ServerProcess server(QStringLiteral(ORVA_GPSSERVER), {u"--db"_qs, database->url(), u"--listen"_qs, u"127.0.0.1:0"_qs,
                                                           u"--simulate"_qs, u"--interval"_qs, u"1"_qs, u"--alarm-rate"_qs, u"0"_qs});
    ASSERT_NE(server.port(), 0);
    const std::unique_ptr<Storage> storage = Storage::open(database->url());
    const auto partitionsHolding = [&] {
        // tableoid::regclass names the partition each row is stored in.
        const ResultSet rows = storage->query(u"SELECT DISTINCT tableoid::regclass::text AS part FROM GpsTrack"_qs, {},
                                              {{u"part"_qs, ColumnType::Text}});
        QStringList names;
        for (const QVariantList& row : rows.rows) {
            names << row[0].toString();
        }
        return names;
    };
    ASSERT_TRUE(PumpUntil([&] { return !partitionsHolding().isEmpty(); }));
    const QDate today = QDate::currentDate();
    // All rows so far must be in today's partition, named gpstrack_ followed by the date as
    // yyyyMMdd.
    EXPECT_EQ(partitionsHolding(), QStringList{u"gpstrack_"_qs + today.toString(u"yyyyMMdd"_qs)});
    // to_regclass gives null for a name that does not exist, so a non-null answer means tomorrow's
    // partition is already made.
    const ResultSet tomorrow = storage->query(u"SELECT to_regclass(?)::text AS part"_qs,
                                              {u"gpstrack_"_qs + today.addDays(1).toString(u"yyyyMMdd"_qs)},
                                              {{u"part"_qs, ColumnType::Text}});
    EXPECT_FALSE(tomorrow.rows.value(0).value(0).isNull());
}

// A seat that stops reading for a while is kept, and when it reads again it gets each vehicle's
// newest position rather than every report it missed.
TEST(GpsServerSeats, SeatBehindGetsTheNewestPositionOfEachVehicle)
{
    const OwnFleet fleet(2000);
    ASSERT_TRUE(fleet.seeded);
    // 2000 vehicles reporting every second, with the seat backlog set to 16384.
    const std::unique_ptr<ServerProcess> server = fleet.start({u"--interval"_qs, u"1"_qs, u"--seat-backlog"_qs, u"16384"_qs});
    ASSERT_NE(server->port(), 0);
    LineClient slow(server->port());
    ASSERT_TRUE(slow.logOn(u"admin"_qs, Password));
    // Six rounds of reports while the seat reads nothing.
    QThread::msleep(6000);
    // Reports whose GPS time is more than 1.5 s before reading starts count as stale.
    const QDateTime staleBefore = QDateTime::currentDateTime().addMSecs(-1500);
    QHash<QString, int> stale;
    qsizetype positions = 0;
    // Reads for 3 s and never ends the wait early.
    slow.waitFor([&](const ReceivedLine& line) {
        if (line.kind == LinkKinds::PositionReport) {
            ++positions;
            const QDateTime sent = DateTimeText::combine(line.fields.value(int(PositionField::GpsDate)),
                                                         line.fields.value(int(PositionField::GpsTime)));
            stale[line.fields.value(0)] += sent < staleBefore ? 1 : 0;
        }
        return false;
    }, 3000);
    // Any line in the next 2 s shows the connection was kept.
    EXPECT_TRUE(slow.waitFor([](const ReceivedLine&) { return true; }, 2000)) << "the seat was dropped";
    // Nearly every vehicle, 1900 of 2000, must have reported.
    ASSERT_GE(positions, 1900);
    // No vehicle may have more than 3 stale reports; six queued rounds would have given up to six.
    EXPECT_LE(*std::max_element(stale.cbegin(), stale.cend()), 3);
}

} // namespace
