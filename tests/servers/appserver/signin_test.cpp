/*
 * Starts one SQLite server for the suite with a wait after failed sign-ins, and checks how it
 * throttles them. Failed sign-ins pipelined on one connection slow only that connection, and
 * repeated failures for one user name are refused with status 429. signInRequest builds the raw
 * HTTP request, so a test can write many of them to one socket at once.
 */
#include "fleetserver.h"
#include "httptestclient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class SignInTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A failed start leaves fleet null, which SetUp turns into a failed test.
        fleet = FleetServer::start(FleetServer::Backend::SQLite, {u"--logon-connection-wait"_qs, u"1000"_qs}).release();
    }
    static void TearDownTestSuite() { delete fleet; }
    void SetUp() override { ASSERT_NE(fleet, nullptr); }

    static QByteArray signInRequest(const QString& user, const QString& password)
    {
        // The values go between the quotes as given, so callers must double any quote themselves,
        // as the admin sign-in below does.
        const QString sql = u"select * from UserInfo where User_Name='%1' and User_Pwd='%2'"_qs.arg(user, password);
        const QByteArray body = QJsonDocument(QJsonObject{{u"sql"_qs, sql}}).toJson(QJsonDocument::Compact);
        return "POST /v1/providers/DSP_logon/open HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    static FleetServer* fleet;
};

FleetServer* SignInTest::fleet = nullptr;

TEST_F(SignInTest, PipelinedWrongSignInsHoldUpOnlyTheirOwnConnection)
{
    HttpTestClient guesser(fleet->port());
    QByteArray guesses;
    for (int i = 0; i < 20; ++i) {
        guesses += signInRequest(u"guess%1"_qs.arg(i), u"wrong"_qs);
    }
    // All 20 requests are written at once, pipelined on one connection.
    guesser.socket().write(guesses);
    guesser.socket().flush();

    HttpTestClient other(fleet->port());
    qint64 slowestMs = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer took;
        took.start();
        const HttpTestClient::Response answer =
            other.statement(u"DSP_Updateinfo"_qs, u"open"_qs, u"SELECT * FROM T_system_version_control WHERE Ver1='6' AND Ver2='8' and Ver3='6' "_qs);
        EXPECT_EQ(answer.status, 200);
        slowestMs = qMax(slowestMs, took.elapsed());
    }
    // The other connection's statements must stay fast while the guesser's requests are held back.
    EXPECT_LT(slowestMs, 500);

    // Each failure makes the guessing connection wait before its next attempt is read.
    int answered = 0;
    const QDeadlineTimer deadline(1500);
    // An empty exchange only reads the next pending answer. With a wait of 1000 after each
    // failure, only one or two answers fit in the 1500 deadline.
    while (!deadline.hasExpired() && guesser.exchange({}, int(qMax<qint64>(1, deadline.remainingTime()))).status == 200) {
        ++answered;
    }
    EXPECT_GE(answered, 1);
    EXPECT_LE(answered, 2);
}

TEST_F(SignInTest, RepeatedFailuresOfANameAreRefusedWithTheThrottlesText)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        HttpTestClient client(fleet->port());
        EXPECT_EQ(client.exchange(signInRequest(u"admin2"_qs, u"wrong"_qs)).status, 200) << attempt;
    }
    HttpTestClient client(fleet->port());
    const HttpTestClient::Response refused = client.exchange(signInRequest(u"admin2"_qs, u"wrong"_qs));
    EXPECT_EQ(refused.status, 429);
    EXPECT_TRUE(refused.json()[u"error"].toString().startsWith(u"登录失败次数过多"_qs)) << refused.body.toStdString();
    EXPECT_GT(refused.header("Retry-After").toInt(), 0);

    // Throttling follows the name, so admin still signs in.
    HttpTestClient admin(fleet->port());
    EXPECT_FALSE(admin.exchange(signInRequest(u"admin"_qs, QString::fromUtf8(FleetServer::Password).replace(u"'"_qs, u"''"_qs)))
                     .header("X-Session-Token")
                     .isEmpty());
}

} // namespace
