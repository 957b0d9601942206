/*
 * Runs one SQLite FleetServer for the whole suite, started by FleetServer::start with at most 8
 * connections and a request timeout of 1000. One test checks that connections that stay silent are
 * closed without shutting others out. The other pipelines so many requests from a peer that barely
 * reads that answers worth 96 MiB would be due. The server's resident memory, read from /proc,
 * must grow by less than 32 MiB, and every answer must still arrive once the peer reads.
 */
#include "fleetserver.h"
#include "httptestclient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTcpSocket>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// What a peer that connects and says nothing, or sends and never reads, does.
class ConnectionsTest : public testing::Test {
protected:
    // Started once for the suite and released into a raw pointer that TearDownTestSuite deletes.
    static void SetUpTestSuite() { fleet = FleetServer::start(FleetServer::Backend::SQLite).release(); }
    static void TearDownTestSuite() { delete fleet; }
    // Each test fails early if the server did not start.
    void SetUp() override { ASSERT_NE(fleet, nullptr); }

    static std::unique_ptr<QTcpSocket> connectIdle()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, fleet->port());
        socket->waitForConnected(5000);
        return socket;
    }

    // Reads the server's resident size in KiB from /proc, or -1 when it can't. For "VmRSS:\t
    // 12345 kB", mid(6) trimmed is "12345 kB", whose first field gives 12345.
    static qint64 serverMemoryKiB()
    {
        QFile status(u"/proc/%1/status"_qs.arg(fleet->processId()));
        if (!status.open(QIODevice::ReadOnly)) {
            return -1;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').first().toLongLong();
            }
        }
        return -1;
    }

    // The request is built by hand as HTTP/1.1 with no Connection header, so the connection stays
    // open between requests.
    static QByteArray request(const QString& provider, const QString& sql, const QByteArray& token = {})
    {
        const QByteArray body = QJsonDocument(QJsonObject{{u"sql"_qs, sql}}).toJson(QJsonDocument::Compact);
        QByteArray bytes = "POST /v1/providers/" + provider.toLatin1() + "/open HTTP/1.1\r\n";
        if (!token.isEmpty()) {
            bytes += "Authorization: Bearer " + token + "\r\n";
        }
        return bytes + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // A query sent without a session token.
    static QByteArray versionRequest()
    {
        return request(u"DSP_Updateinfo"_qs, u"SELECT * FROM T_system_version_control WHERE Ver1='6' AND Ver2='8' and Ver3='6' "_qs);
    }

    static FleetServer* fleet;
};

FleetServer* ConnectionsTest::fleet = nullptr;

TEST_F(ConnectionsTest, SilentConnectionsNeitherLockOthersOutNorStay)
{
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    // 24 silent peers, three times the 8 connections the server allows, and a talking client is
    // still answered.
    for (int i = 0; i < 24; ++i) {
        silent.push_back(connectIdle());
    }
    HttpTestClient client(fleet->port());
    EXPECT_EQ(client.exchange(versionRequest()).status, 200);

    const QDeadlineTimer deadline(5000);
    // Counts the sockets still connected. The short wait lets each socket notice that the server
    // closed it.
    auto open = [&] {
        return std::count_if(silent.begin(), silent.end(), [](const auto& socket) {
            socket->waitForReadyRead(10);
            return socket->state() == QAbstractSocket::ConnectedState;
        });
    };
    // Polls for up to 5 s, well beyond the server's 1000 request timeout.
    while (open() > 0 && !deadline.hasExpired()) {
    }
    EXPECT_EQ(open(), 0);
    EXPECT_TRUE(client.isConnected());
}

TEST_F(ConnectionsTest, APeerThatNeverReadsHoldsTheServersMemoryBounded)
{
    HttpTestClient signIn(fleet->port());
    // Single quotes in the password are doubled so it fits inside the quoted SQL literal.
    const QByteArray token =
        signIn.exchange(request(u"DSP_logon"_qs, u"select * from UserInfo where User_Name='admin' and User_Pwd='%1'"_qs.arg(
                                                      QString::fromUtf8(FleetServer::Password).replace(u"'"_qs, u"''"_qs))))
            .header("X-Session-Token");
    ASSERT_FALSE(token.isEmpty());
    const QByteArray catalogue = request(u"DSP_cmdtype"_qs, u"SELECT * FROM OrderCheck_Info ORDER BY OrderCheck_OrderID"_qs, token);
    const qsizetype answerBytes = signIn.exchange(catalogue).body.size();
    // The answer must be large enough to keep the request count moderate. At 10000 bytes,
    // 100663296 / 10000 gives 10066 requests.
    ASSERT_GT(answerBytes, 4000);
    // Answers of 96 MiB, were they all made at once.
    const int requests = int(96 * 1024 * 1024 / answerBytes);

    const qint64 before = serverMemoryKiB();
    QTcpSocket reader;
    // A one-byte read buffer keeps the client from draining what the server sends, so the server
    // must stop making answers while its sends are stuck.
    reader.setReadBufferSize(1);
    reader.connectToHost(QHostAddress::LocalHost, fleet->port());
    ASSERT_TRUE(reader.waitForConnected(5000));
    // Every request goes out pipelined on one connection. What the socket can't send yet stays
    // buffered on the client's side.
    reader.write(catalogue.repeated(requests));
    // Whatever the server takes it takes within the time; the rest stays with the peer.
    const QDeadlineTimer pushing(3000);
    while (!pushing.hasExpired()) {
        reader.waitForBytesWritten(50);
    }
    const qint64 grown = serverMemoryKiB() - before;
    // Growth stays under 32 MiB even though the pending answers would total 96 MiB.
    EXPECT_LT(grown, 32 * 1024) << "KiB";

    HttpTestClient other(fleet->port());
    // Other clients are still served while that peer stalls.
    EXPECT_EQ(other.exchange(versionRequest()).status, 200);

    // A size of 0 means no limit, so the client now reads everything.
    reader.setReadBufferSize(0);
    qint64 answered = 0;
    QByteArray pending;
    const QDeadlineTimer reading(60000);
    while (answered < requests && !reading.hasExpired() && reader.waitForReadyRead(5000)) {
        pending += reader.readAll();
        // Counts status lines. The last 14 bytes are kept, one fewer than the 15 of "HTTP/1.1 200
        // OK", so a line split across reads is found once and never counted twice.
        for (qsizetype at = pending.indexOf("HTTP/1.1 200 OK"); at >= 0; at = pending.indexOf("HTTP/1.1 200 OK", at + 1)) {
            ++answered;
        }
        pending = pending.right(14);
    }
    // Every pipelined request was answered once the peer read.
    EXPECT_EQ(answered, requests);
}

} // namespace
