/*
 * Tests the batch endpoint on both backends. Each provider's batch must answer with one result per
 * statement, equal to what that statement alone gives. A refusal must name the zero-based index of
 * the first failing statement, or the whole body when the list itself is wrong. A refused batch
 * must change nothing. The password test also checks that a completed change ends the user's other
 * session.
 */
#include "passwords.h"
#include "statementfixture.h"
#include "storage.h"

#include <QJsonDocument>

namespace {

// One batch item: a mode, "open" or "execute", and its SQL.
struct Statement {
    QString mode;
    QString sql;
};

// Builds {"statements":[{"mode":…,"sql":…},…]} in compact JSON.
QByteArray batchBody(const QList<Statement>& statements)
{
    QJsonArray items;
    for (const Statement& statement : statements) {
        items.append(QJsonObject{{u"mode"_qs, statement.mode}, {u"sql"_qs, statement.sql}});
    }
    return QJsonDocument(QJsonObject{{u"statements"_qs, items}}).toJson(QJsonDocument::Compact);
}

class BatchTest : public StatementTest {
protected:
    // A new client for each call, posting to /v1/providers/<provider>/batch with the token as
    // given, which may be empty.
    HttpTestClient::Response batch(const QString& provider, const QByteArray& body, const QByteArray& token)
    {
        HttpTestClient client(fleet->port());
        return client.post("/v1/providers/" + provider.toLatin1() + "/batch", body, token);
    }

    // Any earlier row of that name is deleted first, so the insert cannot clash with a row already
    // in the shared database. The password is stored hashed, then the user signs in and the token
    // comes back.
    QByteArray addUser(const QString& name, const QString& password)
    {
        Storage& storage = fleet->storage();
        storage.execute(u"DELETE FROM UserInfo WHERE User_Name=?"_qs, {name});
        storage.execute(u"INSERT INTO UserInfo (User_Name, User_Pwd, IsForbidden, User_Type, User_WatchRangeType, "
                        "User_RangerList) VALUES (?, ?, 0, 2, '0', '28')"_qs,
                        {name, Passwords::hash(password)});
        return signIn(name, password);
    }
};

TEST_P(BatchTest, AnswersEachStatementInOrderAsItsSingleFormWould)
{
    const QByteArray dispatcher = signIn(u"dispatcher"_qs);
    const QList<std::pair<QString, QList<Statement>>> batches = {
        {u"DSP_logon"_qs,
         {{u"open"_qs, u"SELECT * FROM UserInfo WHERE User_Name='dispatcher'"_qs},
          {u"open"_qs, u"SELECT Count(*) AS CarInfoCount FROM Mobile_Info WHERE Mobile_Consumer_ID='29'"_qs},
          {u"open"_qs, u"SELECT Count(*) AS CarInfoCount FROM Mobile_Info WHERE Mobile_Consumer_ID='28'"_qs},
          {u"open"_qs, u"SELECT * FROM UserInfo WHERE User_Name='admin'"_qs}}},
        {u"DSP_carinfo"_qs,
         {{u"open"_qs, u"SELECT * FROM Mobile_Info WHERE ID=2"_qs}, {u"open"_qs, u"SELECT * FROM Mobile_Info WHERE ID=1"_qs}}},
        {u"DSP_update_carinfo"_qs,
         {{u"execute"_qs, u"UPDATE CarInfoList SET UserMemo='批量' WHERE Car_ID=2 "_qs},
          {u"execute"_qs, u"UPDATE CarInfoList SET UserMemo='批量' WHERE Car_ID=1 "_qs}}},
    };
    // The updates set the same value each time, so running them again alone is expected to answer
    // as they did in the batch.
    for (const auto& [provider, statements] : batches) {
        const HttpTestClient::Response answer = batch(provider, batchBody(statements), dispatcher);
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        const QJsonArray results = answer.json()[u"results"].toArray();
        // The counts must match before the loop indexes results by statement position.
        ASSERT_EQ(results.size(), statements.size()) << provider.toStdString();
        for (qsizetype i = 0; i < statements.size(); ++i) {
            const HttpTestClient::Response alone = run(provider, statements[i].sql, dispatcher, statements[i].mode);
            ASSERT_EQ(alone.status, 200);
            EXPECT_EQ(results[i].toObject(), alone.json()) << statements[i].sql.toStdString();
        }
    }
}

// "statement 2" in NotInTheCatalogue is the third item. TooMany names no statement, so the size is
// refused before any item is looked at. BadItem blames item 1, not item 0, whose SQL "x" is in no
// catalogue, so every item's shape is checked before any SQL is matched. The unsigned SignIn case
// gets 400, not 401, so a sign-in is refused before the session is checked.
TEST_P(BatchTest, ARefusalNamesTheFirstFailingStatement)
{
    const QString ownRow = u"SELECT * FROM UserInfo WHERE User_Name='admin'"_qs;
    const struct {
        const char* name;
        QByteArray body;
        bool signedIn;
        int status;
        QString error;
    } refusals[] = {
        {"NotInTheCatalogue", batchBody({{u"open"_qs, ownRow}, {u"open"_qs, ownRow}, {u"open"_qs, u"DELETE FROM UserInfo"_qs}}),
         true, 400, u"statement 2: statement not allowed"_qs},
        {"WrongMode", batchBody({{u"open"_qs, ownRow}, {u"execute"_qs, ownRow}}), true, 400,
         u"statement 1: statement not allowed"_qs},
        {"WithoutSession", batchBody({{u"open"_qs, ownRow}}), false, 401, u"statement 0: sign in first"_qs},
        {"SignIn", batchBody({{u"open"_qs, signInSql(u"admin"_qs, u"x"_qs)}}), false, 400,
         u"statement 0: a sign-in comes alone, not in a batch"_qs},
        {"TooMany", batchBody(QList<Statement>(1001, {u"open"_qs, ownRow})), true, 400,
         u"a batch holds at most 1000 statements, not 1001"_qs},
        {"BadItem", R"({"statements":[{"mode":"open","sql":"x"},{"mode":"read","sql":"x"}]})", true, 400,
         u"statement 1: must be {\"mode\": \"open\"|\"execute\", \"sql\": \"<statement>\"}"_qs},
        {"NoList", R"({"sql":"x"})", true, 400,
         u"the body must be {\"statements\": [{\"mode\": \"open\"|\"execute\", \"sql\": \"<statement>\"}, ...]}"_qs},
    };
    const QByteArray admin = signIn(u"admin"_qs);
    for (const auto& refusal : refusals) {
        // An empty token sends the request with no session.
        const HttpTestClient::Response answer = batch(u"DSP_logon"_qs, refusal.body, refusal.signedIn ? admin : QByteArray());
        EXPECT_EQ(answer.status, refusal.status) << refusal.name;
        EXPECT_EQ(answer.json()[u"error"].toString(), refusal.error) << refusal.name;
    }
}

TEST_P(BatchTest, ARefusedBatchChangesNothing)
{
    const QString user = u"batcher"_qs;
    // addUser signs in as the new user, and a second sign-in below gives that user a second,
    // independent session.
    const QByteArray token = addUser(user, u"old"_qs);
    ASSERT_FALSE(token.isEmpty());
    const QByteArray otherSeat = signIn(user, u"old"_qs);
    // Builds the password change with quoted values, so the user name and password are taken as
    // they are.
    auto change = [&](const QString& password) {
        return Statement{u"execute"_qs,
                         u"UPDATE UserInfo SET User_Pwd=%1 WHERE User_Name=%2"_qs.arg(quoted(password), quoted(user))};
    };

    const HttpTestClient::Response refused =
        batch(u"DSP_ModifyPwd"_qs, batchBody({change(u"first"_qs), change(QString())}), token);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json()[u"error"], u"statement 1: the new password must not be empty"_qs);
    EXPECT_TRUE(signIn(user, u"first"_qs).isEmpty());
    // The other session survives a refused batch.
    EXPECT_EQ(run(u"DSP_logon"_qs, u"SELECT * FROM UserInfo WHERE User_Name='batcher'"_qs, otherSeat).status, 200);
    // A password the GPS server's log-on line cannot carry as one field.
    for (const QString& password : {u"two words"_qs, u"a,b"_qs, u"\"quoted"_qs}) {
        // Each password is sent alone, so the refusal comes from the password itself.
        const HttpTestClient::Response uncarried = batch(u"DSP_ModifyPwd"_qs, batchBody({change(password)}), token);
        EXPECT_EQ(uncarried.status, 400) << password.toStdString();
        EXPECT_TRUE(uncarried.json()[u"error"].toString().contains(u"no blank, comma or control character"_qs)) << password.toStdString();
    }

    // Both changes run in order, so the password that remains is "second".
    const HttpTestClient::Response done =
        batch(u"DSP_ModifyPwd"_qs, batchBody({change(u"first"_qs), change(u"second"_qs)}), token);
    ASSERT_EQ(done.status, 200) << done.body.toStdString();
    EXPECT_EQ(done.json()[u"results"].toArray(),
              (QJsonArray{QJsonObject{{u"rowsAffected"_qs, 1}}, QJsonObject{{u"rowsAffected"_qs, 1}}}));
    EXPECT_TRUE(signIn(user, u"old"_qs).isEmpty());
    EXPECT_FALSE(signIn(user, u"second"_qs).isEmpty());
    // A completed change ends the user's other session, which now gets 401.
    EXPECT_EQ(run(u"DSP_logon"_qs, u"SELECT * FROM UserInfo WHERE User_Name='batcher'"_qs, otherSeat).status, 401);
}

// The same tests run on SQLite and on PostgreSQL, named by backend.
INSTANTIATE_TEST_SUITE_P(Backends, BatchTest, testing::Values(FleetServer::Backend::SQLite, FleetServer::Backend::PostgreSQL),
                         BackendName);

} // namespace
