/*
 * Runs LinkSupervisor against a real GPS server process on the local host to check connecting,
 * log-on, the periodic link check, roll calls of live rows and the heartbeat status. The suite
 * seeds one SQLite database once. Each test picks a port with nothing listening and registers four
 * vehicles, and it starts the server only when it needs one, so the same port can be reused after
 * a stop. The supervisor reads its identity through a lambda on every log-on and logs to a RunLog
 * driven by a ManualClock; logged() strips the entries down to their message text.
 */
#include "clock.h"
#include "gisthreads.h"
#include "linksupervisor.h"
#include "manualclock.h"
#include "pumpuntil.h"
#include "registries.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "serverprocess.h"
#include "tbgisidtcpclient.h"
#include "testtcpserver.h"
#include "textutil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FixedRows final : public LiveRows {
public:
    QStringList cells;
    // Returns the cells the test sets as the table's vehicle id column, blanks and unknown ids
    // included.
    QStringList vehicleIdCells() const override { return cells; }
};

// A seeded fleet with a GPS server that can be stopped and started again on the same port.
class LinkSupervisorTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        directory = new QTemporaryDir;
        url = u"sqlite:"_qs + directory->filePath(u"fleet.db"_qs);
        // Seeding runs once per suite; a failure is reported by each test's SetUp rather than
        // here.
        seeded = ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {2, 4});
    }

    static void TearDownTestSuite() { delete directory; }

    void SetUp() override
    {
        ASSERT_TRUE(seeded);
        log.makeCurrent();
        // Nothing listens on this port until startServer runs, so early connects fail.
        port = TestTcpServer::closedPort();
        supervisor.Host = u"127.0.0.1"_qs;
        supervisor.Port = port;
        for (int id = 1; id <= 4; ++id) {
            auto car = std::make_unique<TCarInfo>();
            car->vehicleId = id;
            car->terminalNumber = QString::number(13800000000LL + id);
            // Vehicles 1 to 4 get terminal numbers 13800000001 to 13800000004.
            registries.AddVehicle(std::move(car), QString::number(13800000000LL + id));
        }
    }

    void startServer()
    {
        server = std::make_unique<ServerProcess>(
            QStringLiteral(ORVA_GPSSERVER), QStringList{u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:%1"_qs.arg(port),
                                                        u"--simulate"_qs, u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs});
        // The server must bind the chosen port, so a restart is reachable by the supervisor at the
        // same host and port.
        ASSERT_EQ(server->port(), port);
    }

    QStringList logged() const
    {
        QStringList messages;
        for (const QString& line : log.entries()) {
            // Keeps everything after the first "--> ", dropping the entry's prefix.
            messages << line.section(u"--> "_qs, 1);
        }
        return messages;
    }

    static QTemporaryDir* directory;
    static QString url;
    static bool seeded;
    quint16 port = 0;
    std::unique_ptr<ServerProcess> server;
    ManualClock clock;
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
    Registries registries;
    FixedRows rows;
    TtbGisIdTCPClient client{clock};
    LinkIdentity identity{u"admin"_qs, u"pw"_qs, 1, u"6-8-6"_qs};
    // Declared last because it refers to the members above. The lambda reads identity again on
    // every call, so a changed password applies to the next log-on.
    LinkSupervisor supervisor{client, registries, rows, clock, [this] { return identity; }};
};

QTemporaryDir* LinkSupervisorTest::directory = nullptr;
QString LinkSupervisorTest::url;
bool LinkSupervisorTest::seeded = false;

TEST_F(LinkSupervisorTest, ServerDownIsLoggedAndRetriedByTheLinkCheck)
{
    // connectCommand fails once; then the link check logs a heartbeat timeout of -1, since no read
    // has ever happened, and retries once more.
    supervisor.connectCommand();
    supervisor.linkCheckCommand();
    EXPECT_EQ(logged(), (QStringList{u"重启动连接：连接服务器失败！"_qs, u"心跳超时[-1],重新连接操作!"_qs,
                                     u"重启动连接：连接服务器失败！"_qs}));
    EXPECT_FALSE(supervisor.linkUp());

    // With reconnects held, the check must log nothing new.
    supervisor.reconnectHeld = [] { return true; };
    supervisor.linkCheckCommand();
    EXPECT_EQ(logged().size(), 3);
}

TEST_F(LinkSupervisorTest, RefusedLogOnIsToldEachTimeAndTheCheckLogsOnWithTheCurrentPassword)
{
    startServer();
    QStringList answers;
    QObject::connect(&supervisor, &LinkSupervisor::logOnAnswered, [&](bool accepted, const QString& reason) {
        answers << (accepted ? u"accepted"_qs : reason);
    });
    identity.password = u"wrong"_qs;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        supervisor.linkCheckCommand();
        // Each attempt must end with the refusal reported and the link closed.
        ASSERT_TRUE(PumpUntil([&] { return answers.size() == attempt && !supervisor.linkUp(); }));
        EXPECT_FALSE(supervisor.loggedOn());
    }
    EXPECT_EQ(answers, (QStringList{u"用户名或密码错误"_qs, u"用户名或密码错误"_qs}));
    EXPECT_EQ(logged().filter(u"登录GPS服务器被拒绝：用户名或密码错误"_qs).size(), 2);

    identity.password = u"pw"_qs;
    supervisor.linkCheckCommand();
    EXPECT_TRUE(PumpUntil([&] { return supervisor.loggedOn(); }));
    EXPECT_EQ(answers.last(), u"accepted"_qs);
}

TEST_F(LinkSupervisorTest, RestartedServerGetsEveryLiveRowAgainInTableOrder)
{
    startServer();
    // The blank cell and the unknown id 99 are skipped, and the roll calls follow table order, 3
    // before 1.
    rows.cells = {u"3"_qs, QString(), u"1"_qs, u"99"_qs};
    QStringList rollCalls;
    client.events().OnRecvGpsSendResult = [&](const QString& target, int code, const QString&) {
        // A send result with code 0 marks one roll call.
        if (code == 0) {
            rollCalls << target;
        }
    };
    supervisor.connectCommand();
    ASSERT_TRUE(PumpUntil([&] { return rollCalls.size() == 2; }));
    EXPECT_EQ(rollCalls, (QStringList{u"13800000003"_qs, u"13800000001"_qs}));
    EXPECT_EQ(registries.FindCarById(3)->monitoringState, MonitoringState::Monitored);

    // Stopping the server must drop the link; the next check reconnects and calls the same rows
    // again in the same order.
    server.reset();
    ASSERT_TRUE(PumpUntil([&] { return !supervisor.linkUp(); }));
    startServer();
    rollCalls.clear();
    supervisor.linkCheckCommand();
    ASSERT_TRUE(PumpUntil([&] { return rollCalls.size() == 2; }));
    EXPECT_EQ(rollCalls, (QStringList{u"13800000003"_qs, u"13800000001"_qs}));
    EXPECT_TRUE(logged().contains(u"心跳超时[-1],重新连接操作!"_qs));
}

TEST_F(LinkSupervisorTest, HeartbeatIsAnsweredAndShowsTheLinkState)
{
    QStringList status;
    QObject::connect(&supervisor, &LinkSupervisor::statusChanged, [&](const QString& lastRead, const QString& pending) {
        status << lastRead + u'|' + pending;
        // Calls heartbeatCommand again from inside the signal. The expectations allow one status
        // per outer call, so the nested call must not raise the signal again.
        supervisor.heartbeatCommand();
    });
    supervisor.heartbeatCommand();
    // Without a link, the last read shows a failure text and nothing follows "INB:".
    EXPECT_EQ(status, QStringList{u"获取失败|INB:"_qs});

    startServer();
    bool answered = false;
    client.events().OnRecvGpsSendResult = [&](const QString&, int code, const QString&) { answered |= code == 999; };
    supervisor.connectCommand();
    ASSERT_TRUE(PumpUntil([&] { return supervisor.loggedOn(); }));
    status.clear();
    supervisor.heartbeatCommand();
    EXPECT_TRUE(PumpUntil([&] { return answered; }));
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status[0].startsWith(u"2026-01-02 03:04:05|INB:"_qs)) << status[0].toStdString();
    // A whole number follows the last colon.
    EXPECT_TRUE(ParseInteger(status[0].section(u':', -1)).has_value());

    // After 30 seconds on the manual clock with no reads, the check reports 30 in the timeout
    // message.
    clock.advanceSeconds(30);
    supervisor.linkCheckCommand();
    EXPECT_TRUE(logged().contains(u"心跳超时[30],重新连接操作!"_qs));
}

} // namespace
