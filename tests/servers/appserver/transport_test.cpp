/*
 * Runs one fleet server on the SQLite backend for each test suite and drives it over raw HTTP/1.1
 * to check its transport behaviour: keep-alive reuse, honouring Connection: close, status codes
 * for malformed requests, timing out a stalled request and refusing connections over a limit. The
 * server pointer is a static shared by every test in a suite. SetUpTestSuite must run before any
 * test reads it, and TearDownTestSuite frees it. BadRequests inherits these hooks, so its suite
 * starts and stops a server of its own.
 */
#include "fleetserver.h"
#include "httptestclient.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class TransportTest : public testing::Test {
protected:
    // release() hands ownership from the returned smart pointer to the raw static, which
    // TearDownTestSuite deletes once the suite ends.
    static void SetUpTestSuite() { fleet = FleetServer::start(FleetServer::Backend::SQLite).release(); }
    static void TearDownTestSuite() { delete fleet; }
    // If the server failed to start, each test fails here instead of dereferencing a null pointer.
    void SetUp() override { ASSERT_NE(fleet, nullptr); }

    static QByteArray versionBody()
    {
        // The raw string keeps the JSON quotes unescaped. Several tests reuse this query as a
        // request that the server is expected to answer with 200.
        return R"({"sql":"SELECT * FROM T_system_version_control WHERE Ver1='6' AND Ver2='8' and Ver3='6' "})";
    }

    static FleetServer* fleet;
};

FleetServer* TransportTest::fleet = nullptr;

TEST_F(TransportTest, OneConnectionCarriesAnOperationsStatements)
{
    HttpTestClient client(fleet->port());
    // Five requests go over one client, and each reply must advertise keep-alive. The final
    // isConnected check then shows the socket was never dropped between them.
    for (int i = 0; i < 5; ++i) {
        const HttpTestClient::Response response = client.post("/v1/providers/DSP_Updateinfo/open", versionBody());
        ASSERT_EQ(response.status, 200);
        EXPECT_EQ(response.header("Connection"), "keep-alive");
    }
    EXPECT_TRUE(client.isConnected());
}

TEST_F(TransportTest, ConnectionCloseIsHonoured)
{
    HttpTestClient client(fleet->port());
    // The request is written by hand so it can carry a Connection: close header. Content-Length is
    // computed from the same body that follows, so the length and the body always agree.
    const HttpTestClient::Response response = client.exchange(
        "POST /v1/providers/DSP_Updateinfo/open HTTP/1.1\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(versionBody().size()) + "\r\n\r\n" + versionBody());
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(client.waitForClose());
}

// One malformed request: a display name, the raw bytes to send, and the status the server must
// answer with.
struct BadRequest {
    const char* name;
    QByteArray request;
    int status;
};

// Without this overload gtest would print the whole struct, raw bytes included. With it, failure
// messages show only the case name.
void PrintTo(const BadRequest& test, std::ostream* out)
{
    *out << test.name;
}

class BadRequests : public TransportTest, public testing::WithParamInterface<BadRequest> {};

TEST_P(BadRequests, AreAnsweredWithTheirStatus)
{
    HttpTestClient client(fleet->port());
    const HttpTestClient::Response response = client.exchange(GetParam().request);
    EXPECT_EQ(response.status, GetParam().status);
    EXPECT_TRUE(response.json().contains(u"error"));

    // A second, fresh client must still get 200, so a bad request cannot leave the server unable
    // to serve others.
    HttpTestClient next(fleet->port());
    EXPECT_EQ(next.post("/v1/providers/DSP_Updateinfo/open", versionBody()).status, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRequests,
    testing::Values(
        BadRequest{"Garbage", "\x01\x02 hello\r\n\r\n", 400},
        BadRequest{"UnknownPath", "POST /v2/other HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 404},
        BadRequest{"WrongMethod", "GET /v1/providers/DSP_logon/open HTTP/1.1\r\n\r\n", 405},
        BadRequest{"NoLength", "POST /v1/providers/DSP_logon/open HTTP/1.1\r\n\r\n", 411},
        BadRequest{"Chunked", "POST /v1/providers/DSP_logon/open HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        BadRequest{"BodyTooLarge", "POST /v1/providers/DSP_logon/open HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", 413},
        BadRequest{"BadLength", "POST /v1/providers/DSP_logon/open HTTP/1.1\r\nContent-Length: -4\r\n\r\n", 400},
        BadRequest{"NotJson", "POST /v1/providers/DSP_logon/open HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 400},
        BadRequest{"SqlNotText", "POST /v1/providers/DSP_logon/open HTTP/1.1\r\nContent-Length: 10\r\n\r\n{\"sql\":12}", 400},
        BadRequest{"OldVersion", "POST /v1/providers/DSP_logon/open HTTP/2.0\r\n\r\n", 505},
        BadRequest{"HugeHeader", "POST /v1/providers/DSP_logon/open HTTP/1.1\r\nX: " + QByteArray(70000, 'a') + "\r\n\r\n", 431}),
    [](const testing::TestParamInfo<BadRequest>& test) { return std::string(test.param.name); });

TEST_F(TransportTest, SlowClientIsTimedOut)
{
    HttpTestClient client(fleet->port());
    // Only the request line is sent and the header is never ended with a blank line. The server
    // has to give up on its own, answer 408 and close.
    const HttpTestClient::Response response = client.exchange("POST /v1/providers/DSP_Updateinfo/open HTTP/1.1\r\n", 5000);
    EXPECT_EQ(response.status, 408);
    EXPECT_TRUE(client.waitForClose());
}

TEST_F(TransportTest, ConnectionsBeyondTheLimitAreRefused)
{
    // Eight clients each complete a request and stay connected, so all eight are counted when the
    // ninth arrives.
    std::vector<std::unique_ptr<HttpTestClient>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<HttpTestClient>(fleet->port()));
        ASSERT_EQ(held.back()->post("/v1/providers/DSP_Updateinfo/open", versionBody()).status, 200);
    }
    // The request is read first, so that the refusal arrives rather than a reset.
    HttpTestClient refused(fleet->port());
    const HttpTestClient::Response refusal = refused.post("/v1/providers/DSP_Updateinfo/open", versionBody());
    EXPECT_EQ(refusal.status, 503);
    EXPECT_EQ(refusal.json()[u"error"], u"too many connections"_qs);
    EXPECT_TRUE(refused.waitForClose());
    // Destroying the held clients closes their sockets. The server may notice this late, so the
    // loop below retries with fresh clients every 20 ms for up to 5000 ms before it checks for
    // 200.
    held.clear();

    const QDeadlineTimer deadline(5000);
    int status = 0;
    while (status != 200 && !deadline.hasExpired()) {
        HttpTestClient again(fleet->port());
        status = again.post("/v1/providers/DSP_Updateinfo/open", versionBody()).status;
        QThread::msleep(20);
    }
    EXPECT_EQ(status, 200);
}

} // namespace
