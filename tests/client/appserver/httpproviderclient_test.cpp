/*
 * Runs HttpProviderClient against one appserver seeded with 3 customers and 6 vehicles and started
 * once for the whole suite. The tests cover connecting, single queries through named providers,
 * the server's text in refusals, failures against a closed port or a silent server, and batches
 * sent together. Each test builds its own client with a fresh EventLoopWait and 3000, so
 * connections don't leak between tests.
 */
#include "httpproviderclient.h"
#include "pumpwait.h"
#include "seededappserver.h"
#include "testtcpserver.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class HttpProviderClientTest : public testing::Test {
protected:
    // release passes ownership to the raw pointer that TearDownTestSuite deletes; start gives null
    // on failure, which SetUp turns into a failed test instead of a crash.
    static void SetUpTestSuite() { fleet = SeededAppServer::start(3, 6).release(); }
    static void TearDownTestSuite() { delete fleet; }
    void SetUp() override { ASSERT_NE(fleet, nullptr); }

    static SeededAppServer* fleet;
    EventLoopWait wait;
    HttpProviderClient client{wait, 3000};
};

SeededAppServer* HttpProviderClientTest::fleet = nullptr;

TEST_F(HttpProviderClientTest, OneConnectionCarriesAnOperationWithTheSessionOfTheSignIn)
{
    client.ConnectServer(u"127.0.0.1"_qs, fleet->port());
    ASSERT_TRUE(client.Connected());
    const ProviderRows user = client.open(u"DSP_logon"_qs, u"select * from UserInfo where User_Name='admin' and User_Pwd='pw'"_qs);
    ASSERT_EQ(user.rows.size(), 1);
    // An integer column arrives as qint64; text comes back as a string.
    EXPECT_EQ(user.value(0, u"user_type"), QVariant(qint64(1)));
    EXPECT_EQ(user.value(0, u"User_WatchRangeType").toString(), u"0"_qs);
    client.DisconnectServer();
    EXPECT_FALSE(client.Connected());

    client.ConnectServer(u"localhost"_qs, fleet->port());
    const ProviderRows vehicle = client.open(u"DSP_carinfo"_qs, u"SELECT * FROM Mobile_Info WHERE ID=1"_qs);
    ASSERT_EQ(vehicle.rows.size(), 1);
    EXPECT_EQ(vehicle.value(0, u"Mobile_ID").toString(), u"13800000001"_qs);
    // A null column and an absent column both give a null QVariant; hasColumn tells them apart.
    EXPECT_TRUE(vehicle.value(0, u"SMSCenter2").isNull());
    EXPECT_TRUE(vehicle.value(0, u"NoSuchColumn").isNull());
    EXPECT_FALSE(vehicle.hasColumn(u"NoSuchColumn"));
    const ProviderRows count =
        client.open(u"DSP_logon"_qs, u"SELECT Count(*) AS CarInfoCount FROM Mobile_Info WHERE Mobile_Consumer_ID='28'"_qs);
    EXPECT_EQ(count.value(0, u"CarInfoCount").toString(), u"3"_qs);
}

// The program-wide proxy belongs to the map browser; the server is reached directly.
TEST_F(HttpProviderClientTest, TheMapProxyIsNotTaken)
{
    // A proxy the client must not use is set for the whole program, then reset right after
    // connecting so later tests are unaffected.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_qs, 9));
    client.ConnectServer(u"127.0.0.1"_qs, fleet->port());
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.open(u"DSP_logon"_qs, u"select * from UserInfo where User_Name='admin' and User_Pwd='pw'"_qs).rows.size(), 1);
}

TEST_F(HttpProviderClientTest, RefusalsCarryTheServersText)
{
    client.ConnectServer(u"127.0.0.1"_qs, fleet->port());
    try {
        // The refusal throws ProviderError with the server's message, yet the connection stays up.
        client.open(u"DSP_carinfo"_qs, u"SELECT * FROM Mobile_Info WHERE ID=x"_qs);
        FAIL() << "refused statement accepted";
    } catch (const ProviderError& error) {
        EXPECT_EQ(error.message(), u"statement not allowed"_qs);
    }
    EXPECT_TRUE(client.Connected());
}

TEST_F(HttpProviderClientTest, DeadServerFailsWithinTheTimeAndWindowEventsRun)
{
    // Nothing listens on closedPort, so connecting throws.
    EXPECT_THROW(client.ConnectServer(u"127.0.0.1"_qs, TestTcpServer::closedPort()), ProviderError);
    EXPECT_FALSE(client.Connected());

    // A server that accepts and never answers.
    TestTcpServer silent;
    // Connecting succeeds because the server accepts; only the open has to time out.
    client.ConnectServer(u"127.0.0.1"_qs, silent.port());
    int ticks = 0;
    QTimer timer;
    // More than 20 ticks of 50 ms means the client kept the event loop running for over a second
    // while it waited, instead of blocking it.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_THROW(client.open(u"DSP_logon"_qs, u"select 1"_qs), ProviderError);
    EXPECT_LT(elapsed.elapsed(), 6000);
    EXPECT_GT(ticks, 20);
    EXPECT_FALSE(client.Connected());
}

QStringList vehicleStatements(const QList<int>& ids)
{
    QStringList sqls;
    for (const int id : ids) {
        sqls << u"SELECT * FROM Mobile_Info WHERE ID=%1"_qs.arg(id);
    }
    return sqls;
}

// First Mobile_ID of each result, grouped by batch, to check the order the results were handed
// back in.
QList<QStringList> terminalsOf(const QList<QList<ProviderRows>>& taken)
{
    QList<QStringList> terminals;
    for (const QList<ProviderRows>& batch : taken) {
        terminals.append(QStringList());
        for (const ProviderRows& rows : batch) {
            terminals.last() << rows.value(0, u"Mobile_ID").toString();
        }
    }
    return terminals;
}

TEST_F(HttpProviderClientTest, BatchesOnTheirWayTogetherAreTakenInOrderUpToARefusedOne)
{
    client.ConnectServer(u"127.0.0.1"_qs, fleet->port());
    client.open(u"DSP_logon"_qs, u"select * from UserInfo where User_Name='admin' and User_Pwd='pw'"_qs);
    QList<QList<ProviderRows>> taken;
    const auto take = [&](const QList<ProviderRows>& results) { taken.append(results); };

    // The callback gets one list per batch, in the order sent, and each statement's result in its
    // place, so 3, 1 stays 3, 1.
    client.openBatches(u"DSP_carinfo"_qs, {vehicleStatements({3, 1}), vehicleStatements({2}), vehicleStatements({6, 5, 4})}, take);
    EXPECT_EQ(terminalsOf(taken), (QList<QStringList>{{u"13800000003"_qs, u"13800000001"_qs},
                                                      {u"13800000002"_qs},
                                                      {u"13800000006"_qs, u"13800000005"_qs, u"13800000004"_qs}}));

    taken.clear();
    // The refused statement ends the second batch: the first batch is handed over, the second and
    // third are not, and the call throws.
    const QStringList refused = vehicleStatements({1}) + QStringList{u"SELECT * FROM Mobile_Info WHERE ID=x"_qs};
    EXPECT_THROW(client.openBatches(u"DSP_carinfo"_qs, {vehicleStatements({2}), refused, vehicleStatements({3})}, take),
                 ProviderError);
    EXPECT_EQ(terminalsOf(taken), (QList<QStringList>{{u"13800000002"_qs}}));
    // The answer to the batch behind the refused one was read: the connection is in step.
    EXPECT_EQ(client.open(u"DSP_carinfo"_qs, vehicleStatements({4}).first()).value(0, u"Mobile_ID").toString(), u"13800000004"_qs);
}

} // namespace
