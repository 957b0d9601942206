/*
 * Starts the fleet server in each test and checks session lifetime, both through HTTP statements
 * and by reading its storage directly. Work tables are capped in rows and vanish with a session
 * that goes idle. With two instances on one PostgreSQL database, a sign-in on either instance is
 * valid on both, and a password change ends the user's other sessions on both. signIn and ownRow
 * each open a fresh client connection, and rowsOf counts a session's rows in a storage table by
 * its token's hash.
 */
#include "fleetserver.h"
#include "httptestclient.h"
#include "passwords.h"
#include "storage.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using Backend = FleetServer::Backend;

// Doubles each single quote and wraps the text in quotes, so O'Brien becomes 'O''Brien'.
QString quoted(const QString& text)
{
    return u"'"_qs + QString(text).replace(u"'"_qs, u"''"_qs) + u"'"_qs;
}

// Returns the session token header, which is empty when the sign-in gives no session.
QByteArray signIn(quint16 port, const QString& user, const QString& password)
{
    HttpTestClient client(port);
    return client
        .statement(u"DSP_logon"_qs, u"open"_qs,
                   u"select * from UserInfo where User_Name=%1 and User_Pwd=%2"_qs.arg(quoted(user), quoted(password)))
        .header("X-Session-Token");
}

// Returns only the HTTP status: 200 while the token's session lives and 401 once it has ended.
int ownRow(quint16 port, const QString& user, const QByteArray& token)
{
    HttpTestClient client(port);
    return client.statement(u"DSP_logon"_qs, u"open"_qs, u"SELECT * FROM UserInfo WHERE User_Name=%1"_qs.arg(quoted(user)), token)
        .status;
}

// Starts the fleet, or says why the test cannot run.
std::unique_ptr<FleetServer> startFleet(Backend backend, const QStringList& arguments, std::string* skip)
{
    // Without a PostgreSQL URL the test is skipped, unless the run requires PostgreSQL; in that
    // case the start is attempted anyway.
    if (backend == Backend::PostgreSQL && qEnvironmentVariableIsEmpty("ORVA_TEST_POSTGRES_URL")
        && qEnvironmentVariableIntValue("ORVA_TEST_REQUIRE_POSTGRES") != 1) {
        *skip = "ORVA_TEST_POSTGRES_URL is not set; scripts/test sets it";
        return nullptr;
    }
    return FleetServer::start(backend, arguments);
}

class SessionTest : public testing::TestWithParam<Backend> {};

// The tables are keyed by the token's hash, so the count filters on Passwords::tokenHash of the
// token.
qint64 rowsOf(Storage& storage, const QString& table, const QByteArray& token)
{
    return storage.query(u"SELECT COUNT(*) FROM %1 WHERE TokenHash=?"_qs.arg(table), {Passwords::tokenHash(QString::fromLatin1(token))},
                         {{u"n"_qs, ColumnType::Integer}})
        .rows[0][0]
        .toLongLong();
}

TEST_P(SessionTest, WorkTablesHoldBoundedRowsAndGoWithTheIdleSessionUnasked)
{
    std::string skip;
    const std::unique_ptr<FleetServer> fleet =
        startFleet(GetParam(), {u"--session-idle"_qs, u"2"_qs, u"--work-table-rows"_qs, u"5"_qs}, &skip);
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    ASSERT_NE(fleet, nullptr);
    const QByteArray token = signIn(fleet->port(), u"admin"_qs, QString::fromUtf8(FleetServer::Password));
    ASSERT_FALSE(token.isEmpty());
    HttpTestClient client(fleet->port());
    auto exec = [&](const QString& sql) { return client.statement(u"DSP_Other1"_qs, u"execute"_qs, sql, token); };
    const QString key = u"202612120800001234"_qs;
    ASSERT_EQ(exec(u"create TABLE ONLINE_#%1# (recno int IDENTITY (1, 1) NOT NULL ,carid int null ,gpstime datetime null,"
                   "recvtime datetime null,Mileages float null) "_qs.arg(key))
                  .status,
              200);
    ASSERT_EQ(exec(u"create table ONLINECARID_#%1#(carid int NULL)"_qs.arg(key)).status, 200);
    for (int vehicle = 1; vehicle <= 5; ++vehicle) {
        ASSERT_EQ(exec(u"insert into ONLINECARID_#%1#(carid) values(%2)"_qs.arg(key).arg(vehicle)).status, 200);
    }
    const QString beyond = u"the work tables of a session hold at most 5 rows; this would make "_qs;
    // The sixth row is refused with a message that ends in the row count it would have made.
    const HttpTestClient::Response sixth = exec(u"insert into ONLINECARID_#%1#(carid) values(6)"_qs.arg(key));
    EXPECT_EQ(sixth.status, 400);
    EXPECT_EQ(sixth.json()[u"error"], beyond + u"6"_qs);
    const QString start = QDate::currentDate().addDays(-1).toString(u"yyyy-MM-dd"_qs) + u" 00:00:00"_qs;
    const QString end = QDate::currentDate().toString(u"yyyy-MM-dd"_qs) + u" 23:59:59"_qs;
    // A copy from LastGpsLog is refused too, and none of its rows are kept, since the count below
    // stays at 5.
    const HttpTestClient::Response copy = exec(
        u"insert into ONLINE_#%1#(carid,gpstime,recvtime,Mileages) select  MobileID,GpsTime,Recvtime,Mileages from LastGpsLog "
        "where MobileID in (select carid from ONLINECARID_#%1#) and ( Recvtime>='%2' and Recvtime<='%3')  "_qs.arg(key, start, end));
    EXPECT_EQ(copy.status, 400);
    EXPECT_TRUE(copy.json()[u"error"].toString().startsWith(beyond)) << copy.body.toStdString();

    Storage& storage = fleet->storage();
    EXPECT_EQ(rowsOf(storage, u"AppWorkRow"_qs, token), 5);
    EXPECT_EQ(rowsOf(storage, u"AppSession"_qs, token), 1);
    // The server removes the idle session without any request from the test, so the loop only
    // polls storage, every 100 ms for up to 15 s.
    const QDeadlineTimer deadline(15000);
    while (rowsOf(storage, u"AppSession"_qs, token) > 0 && !deadline.hasExpired()) {
        QThread::msleep(100);
    }
    EXPECT_EQ(rowsOf(storage, u"AppSession"_qs, token), 0);
    // Ending the session also removed its work rows and work tables, and the token no longer works
    // over HTTP.
    EXPECT_EQ(rowsOf(storage, u"AppWorkRow"_qs, token), 0);
    EXPECT_EQ(rowsOf(storage, u"AppWorkTable"_qs, token), 0);
    EXPECT_EQ(ownRow(fleet->port(), u"admin"_qs, token), 401);
}

// Several instances share a PostgreSQL database.
TEST(TwoInstances, ShareSessionsAndAPasswordChangeEndsTheOtherSessionsOnBoth)
{
    std::string skip;
    const std::unique_ptr<FleetServer> fleet = startFleet(Backend::PostgreSQL, {}, &skip);
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    ASSERT_NE(fleet, nullptr);
    // A second server process on the same database, reached on its own port.
    const std::unique_ptr<ServerProcess> second = fleet->startInstance();
    ASSERT_NE(second->port(), 0);
    const quint16 one = fleet->port();
    const quint16 two = second->port();
    const QString user = u"changer"_qs;
    // The password is stored as a Passwords::hash value, the same form the server's sign-in checks
    // against.
    fleet->storage().execute(u"INSERT INTO UserInfo (User_Name, User_Pwd, IsForbidden, User_Type, User_WatchRangeType, "
                             "User_RangerList) VALUES (?, ?, 0, 2, '0', '28')"_qs,
                             {user, Passwords::hash(u"old"_qs)});

    const QByteArray changer = signIn(one, user, u"old"_qs);
    const QByteArray otherSeat = signIn(two, user, u"old"_qs);
    ASSERT_FALSE(changer.isEmpty());
    ASSERT_FALSE(otherSeat.isEmpty());
    // Both tokens work on both instances, so the instances share sessions.
    for (const quint16 port : {one, two}) {
        EXPECT_EQ(ownRow(port, user, changer), 200) << port;
        EXPECT_EQ(ownRow(port, user, otherSeat), 200) << port;
    }

    HttpTestClient client(one);
    EXPECT_EQ(client.statement(u"DSP_ModifyPwd"_qs, u"execute"_qs,
                               u"UPDATE UserInfo SET User_Pwd='new' WHERE User_Name=%1"_qs.arg(quoted(user)), changer)
                  .json()[u"rowsAffected"],
              1);
    // The instance that did not take the change is checked first: the other seat is ended there
    // too, while the session that made the change stays valid on both.
    for (const quint16 port : {two, one}) {
        EXPECT_EQ(ownRow(port, user, otherSeat), 401) << port;
        EXPECT_EQ(ownRow(port, user, changer), 200) << port;
    }
}

// Names the test instances SQLite and PostgreSQL instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Backends, SessionTest, testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const testing::TestParamInfo<Backend>& test) {
                             return test.param == Backend::SQLite ? std::string("SQLite") : std::string("PostgreSQL");
                         });

} // namespace
