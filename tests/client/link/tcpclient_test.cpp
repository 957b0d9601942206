/*
 * Tests TtbGisIdTCPClient against a local TestTcpServer, covering connecting, encoded sends with
 * sequence numbers, disconnect reporting, and in-order delivery of received lines to handlers on
 * the main thread. Further tests cover holding back the server while nothing is processed, send
 * time-outs, disconnecting mid-processing, destruction, and handler exceptions. Each test gets a
 * fresh fixture with a SystemClock, a server, and a client built on that clock. Received lines
 * reach the handlers only while the test runs events through PumpUntil, and one test relies on not
 * doing so.
 */
#include "clock.h"
#include "gisthreads.h"
#include "linkrecorder.h"
#include "linksession.h"
#include "manualclock.h"
#include "pumpuntil.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "tbgisidtcpclient.h"
#include "testtcpserver.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

// Builds a main type 5, sub type 0 line whose first field is the number. Handlers see that number
// as the target, which lets the tests check order.
QByteArray position(int number)
{
    return WireLine(5, 0, u"%1,1,23.1,113.2,10,45,行驶,2026-12-12 09:00:00,正常"_qs.arg(number));
}

class TcpClientTest : public testing::Test {
protected:
    // ASSERT_TRUE inside a void helper only returns from the helper, so a failed accept still lets
    // the calling test carry on.
    void connectClient()
    {
        client->Host = u"127.0.0.1"_qs;
        client->Port = server.port();
        client->Connect(3000);
        ASSERT_TRUE(server.accept());
    }

    SystemClock clock;
    TestTcpServer server;
    // Held in a unique_ptr so a test can destroy it while connected. The clock member is declared
    // above it, so it is constructed first and the reference is valid.
    std::unique_ptr<TtbGisIdTCPClient> client = std::make_unique<TtbGisIdTCPClient>(clock);
    // Incremented by the OnDisconnect handlers that the tests install, and compared against
    // expected counts after the client's threads have run.
    std::atomic<int> disconnects{0};
};

// A refused connection throws EtbIdGisClientConnectError, raises no OnConnect, and leaves no read
// thread or running threads behind.
TEST_F(TcpClientTest, ConnectToClosedPortRaisesAndStartsNothing)
{
    bool connected = false;
    client->OnConnect = [&] { connected = true; };
    client->Host = u"127.0.0.1"_qs;
    client->Port = TestTcpServer::closedPort();
    try {
        client->Connect(3000);
        FAIL() << "Connect succeeded";
    } catch (const EtbIdGisClientConnectError& error) {
        EXPECT_EQ(error.message(), u"服务器没有响应。"_qs);
    }
    EXPECT_FALSE(connected);
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(client->GisClientThread(), nullptr);
    EXPECT_FALSE(client->ThreadsRunning());
}

TEST_F(TcpClientTest, SendsExactLinesWithSequenceNumbersOnlyWhileOpen)
{
    // Sending before any connection returns -1 instead of a sequence number.
    EXPECT_EQ(client->SendData(LinkKinds::TerminalCommand, u"13800000001"_qs, u"0,0"_qs), -1);

    bool connected = false;
    client->OnConnect = [&] { connected = true; };
    connectClient();
    EXPECT_TRUE(connected);
    EXPECT_TRUE(client->Connected());
    ASSERT_NE(client->GisClientThread(), nullptr);

    // Sequence numbers start at 10001 and go up by one per send.
    EXPECT_EQ(client->SendData(LinkKinds::TerminalCommand, u"13800000001"_qs, u"0,0"_qs), 10001);
    EXPECT_EQ(client->SendData(LinkKinds::StatementOrNote, u"0"_qs, u"粤A测试"_qs), 10002);
    // Each line is "##", the main type, the sub type, the encoded payload, a trailing comma and
    // CRLF. TerminalCommand maps to 2,1 and StatementOrNote to 7,101.
    const QByteArray expected = "##,2,1,MTM4MDAwMDAwMDEsMCww,\r\n##,7,101,MCzUwUGy4srU,\r\n";
    EXPECT_EQ(server.read(expected.size()), expected);

    client->LogName = u"admin"_qs;
    client->LogPwd = u"p@ss"_qs;
    client->SysV = u"6-8-6"_qs;
    client->SendLogon();
    // Only the first 8 bytes are read, so the check covers only the logon header of main type 0,
    // sub type 0.
    const QByteArray logon = server.read(8);
    EXPECT_TRUE(logon.startsWith("##,0,0,")) << logon.toStdString();

    client->Disconnect();
    EXPECT_EQ(client->SendData(LinkKinds::TerminalCommand, u"x"_qs, u"0,0"_qs), -1);
    // After Disconnect, sends fail and the server receives nothing within 200 ms.
    EXPECT_TRUE(server.read(1, 200).isEmpty());
}

TEST_F(TcpClientTest, ServerClosingTheConnectionDisconnectsOnce)
{
    client->OnDisconnect = [&] { ++disconnects; };
    connectClient();
    server.closeClient();

    // Waits while running events until the client's threads stop, since the closed connection is
    // noticed asynchronously.
    ASSERT_TRUE(PumpUntil([&] { return !client->ThreadsRunning(); }));
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(client->GisClientThread(), nullptr);

    // A Disconnect after the link has already dropped must not raise OnDisconnect a second time.
    client->Disconnect();
    EXPECT_EQ(disconnects, 1);
}

// 100000 lines are sent from another thread in chunks of random size. Every line must come out
// whole, in order, and be handled on the application's main thread.
TEST_F(TcpClientTest, BurstInRandomChunksArrivesCompleteAndInOrderOnTheMainThread)
{
    constexpr int Lines = 100000;
    std::vector<int> seen;
    seen.reserve(Lines);
    bool offMainThread = false;
    client->events().OnRecvGps = [&](const QString& target, TGpsData&) {
        seen.push_back(target.toInt());
        offMainThread |= QThread::currentThread() != qApp->thread();
    };
    connectClient();

    QByteArray stream;
    for (int i = 0; i < Lines; ++i) {
        stream += position(i);
    }
    std::thread sender([&] {
        // A fixed seed makes the chunk sizes the same on every run.
        std::mt19937 random(7);
        for (qsizetype at = 0; at < stream.size();) {
            // Chunk size is 1 to 3000 bytes, capped by what is left. For example, random() % 3000
            // == 2999 gives 3000 unless fewer bytes remain.
            const qsizetype size = qMin<qsizetype>(1 + qsizetype(random() % 3000), stream.size() - at);
            server.send(QByteArrayView(stream).sliced(at, size));
            at += size;
        }
    });
    // The sender is joined only after pumping, because delivery needs the event loop to run.
    const bool complete = PumpUntil([&] { return seen.size() == size_t(Lines); }, 60000);
    sender.join();

    ASSERT_TRUE(complete) << seen.size();
    EXPECT_FALSE(offMainThread);
    for (int i = 0; i < Lines; ++i) {
        ASSERT_EQ(seen[size_t(i)], i);
    }
}

// Sends about 48 MiB but runs no events at first, so the client's queue fills to its cap and the
// server's sends block. Pumping then drains the queue and every line must still arrive in order.
TEST_F(TcpClientTest, MainThreadFallingBehindHoldsTheServerBackAndLosesNothing)
{
    // Long lines, so that a few dozen megabytes stay a few thousand events.
    const QString padding(900, u'x');
    auto line = [&](int number) { return WireLine(2, 0, u"%1,6,%2"_qs.arg(number).arg(padding)); };
    const qsizetype lineSize = line(0).size();
    // The line count is 48 MiB divided by the size of one encoded line, which is tens of thousands
    // of lines.
    const int lines = int(48 * 1024 * 1024 / lineSize);
    std::vector<int> seen;
    client->events().OnRecvGpsSendResult = [&](const QString& target, int, const QString&) { seen.push_back(target.toInt()); };
    connectClient();

    std::atomic<qsizetype> sentBytes{0};
    std::thread sender([&] {
        // The sender stops early if a send fails.
        for (int i = 0; i < lines && server.send(line(i)); ++i) {
            sentBytes += lineSize;
        }
    });
    // No events run here, so nothing is processed: the queue fills and the server is held back.
    qsizetype mostQueued = 0;
    qsizetype lastSent = -1;
    // Restarted at 300 ms whenever sentBytes changes, so the loop ends once the sender has stalled
    // for 300 ms, or after 20 s overall.
    QDeadlineTimer settled(300);
    const QDeadlineTimer deadline(20000);
    while (!settled.hasExpired() && !deadline.hasExpired()) {
        mostQueued = qMax(mostQueued, client->QueuedBytes());
        if (sentBytes != lastSent) {
            lastSent = sentBytes;
            settled.setRemainingTime(300);
        }
        QThread::msleep(5);
    }
    EXPECT_LT(sentBytes, qsizetype(lines) * lineSize);
    // The queue must have grown past half its cap but may overshoot the cap by no more than 64
    // KiB.
    EXPECT_GT(mostQueued, LinkSession::MaxQueuedBytes / 2);
    EXPECT_LE(mostQueued, LinkSession::MaxQueuedBytes + 64 * 1024);

    // Running events now processes the queue, which lets reading and the blocked sender resume.
    const bool complete = PumpUntil([&] { return seen.size() == size_t(lines); }, 60000);
    sender.join();
    ASSERT_TRUE(complete) << seen.size() << " of " << lines;
    for (int i = 0; i < lines; ++i) {
        ASSERT_EQ(seen[size_t(i)], i);
    }
}

// With a 300 ms send time-out and a server that never reads, a send eventually fails. That failure
// drops the link once and makes every later send return -1.
TEST_F(TcpClientTest, ServerThatStopsReadingBreaksTheLinkWithinTheSendTimeOut)
{
    client->SendTimeoutMs = 300;
    client->OnDisconnect = [&] { ++disconnects; };
    connectClient();
    // Large payloads fill the socket buffers on both ends in few sends.
    const QString payload(60000, u'x');
    QElapsedTimer elapsed;
    elapsed.start();
    int sequence = 0;
    // The server never reads: the buffers on both ends fill, then a send waits its time out.
    while (sequence >= 0 && elapsed.elapsed() < 20000) {
        sequence = client->SendData(LinkKinds::StatementOrNote, u"0"_qs, payload);
    }
    EXPECT_EQ(sequence, -1);
    EXPECT_LT(elapsed.elapsed(), 20000);
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(client->SendData(LinkKinds::Heartbeat, u"1"_qs, u"0"_qs), -1);
}

TEST_F(TcpClientTest, DisconnectWhileProcessingDropsQueuedChunksButFinishesTheCurrent)
{
    QStringList seen;
    client->OnDisconnect = [&] { ++disconnects; };
    client->events().OnRecvGps = [&](const QString& target, TGpsData&) {
        seen << target;
        if (target != u"1") {
            return;
        }
        ASSERT_TRUE(server.send(position(3)));
        const TIdGisReadThread* reader = client->GisClientThread();
        const QDeadlineTimer deadline(5000);
        while (reader->pendingCount() < 1 && !deadline.hasExpired()) {
            QThread::msleep(1);
        }
        ASSERT_EQ(reader->pendingCount(), 1);
        client->Disconnect();
    };
    connectClient();
    ASSERT_TRUE(server.send(position(1) + position(2)));

    ASSERT_TRUE(PumpUntil([&] { return !client->ThreadsRunning(); }));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(seen, (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_EQ(disconnects, 1);
}

// Destroying the client while lines stream in must raise neither OnDisconnect nor any further
// OnRecvGps.
TEST_F(TcpClientTest, DestroyingAConnectedClientRaisesNoEvent)
{
    int events = 0;
    client->OnDisconnect = [&] { ++disconnects; };
    client->events().OnRecvGps = [&](const QString&, TGpsData&) { ++events; };
    connectClient();
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        for (int i = 0; sending && server.send(position(i)); ++i) {
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return events > 10; }));

    // Destroys the connected client while the sender is still writing.
    client.reset();
    const int afterDestruction = events;
    PumpUntil([] { return false; }, 100);
    // Stops the sender, then closes the connection so a send blocked on full buffers returns and
    // the join can finish.
    sending = false;
    server.closeClient();
    sender.join();

    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(events, afterDestruction);
}

// An exception thrown by a handler is logged once with its message, and the next line is still
// handled.
TEST_F(TcpClientTest, FailingChunkIsLoggedAndTheNextOneProcessed)
{
    ManualClock logClock;
    ScriptedPrompter prompter;
    RunLog log(logClock, prompter);
    // Makes this log current so the client's error entry lands where the test reads it.
    log.makeCurrent();
    QStringList seen;
    client->events().OnRecvGps = [&](const QString& target, TGpsData&) {
        seen << target;
        if (target == u"1") {
            throw std::runtime_error("handler failed");
        }
    };
    connectClient();
    ASSERT_TRUE(server.send(position(1)));
    ASSERT_TRUE(PumpUntil([&] { return !seen.isEmpty(); }));
    ASSERT_TRUE(server.send(position(2)));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));

    EXPECT_EQ(seen, (QStringList{u"1"_qs, u"2"_qs}));
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].endsWith(u"--> 处理接收数据：handler failed"_qs));
}

// On a fixed ManualClock, the read thread reports the clock's time as its last read time right
// after connecting, with nothing pending.
TEST_F(TcpClientTest, ReadThreadReportsLastReadTimeAndPendingCount)
{
    ManualClock fixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    TtbGisIdTCPClient timed(fixed);
    timed.Host = u"127.0.0.1"_qs;
    timed.Port = server.port();
    timed.Connect(3000);
    ASSERT_TRUE(server.accept());
    ASSERT_NE(timed.GisClientThread(), nullptr);
    EXPECT_EQ(timed.GisClientThread()->lastReadTime(), fixed.now());
    EXPECT_EQ(timed.GisClientThread()->pendingCount(), 0);
}

} // namespace
