/*
 * Checks which statements the seeded server accepts from each provider and what they return, on
 * both backends. The tests cover sign-in and its token, the need for a token, and the scope that
 * limits which users, vehicles and customers a token sees. They also cover refusal of statements
 * outside the catalogue, password changes, per-session report work tables, scoped updates and
 * paged history queries. The tests share one server per backend, so tests that insert users or
 * history rows delete them first.
 */
#include "passwords.h"
#include "statementfixture.h"
#include "storage.h"

namespace {

TEST_P(StatementTest, SignInReturnsTheUserRowWithATokenButNeverTheStoredPassword)
{
    // The admin row comes back with typed values: numbers as JSON numbers, and the watch range
    // type as text.
    const HttpTestClient::Response response = run(u"DSP_logon"_qs, signInSql(u"admin"_qs, QString::fromUtf8(FleetServer::Password)));
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    ASSERT_EQ(rows(response).size(), 1);
    EXPECT_EQ(cell(response, 0, u"User_Name"_qs), u"admin"_qs);
    EXPECT_EQ(cell(response, 0, u"User_Type"_qs), 1);
    EXPECT_EQ(cell(response, 0, u"IsForbidden"_qs), 0);
    EXPECT_EQ(cell(response, 0, u"User_WatchRangeType"_qs), u"0"_qs);
    // The password column stays in the answer but holds empty text.
    EXPECT_EQ(cell(response, 0, u"User_Pwd"_qs), QString());
    // A signed-in session gets a 64-character token.
    EXPECT_EQ(response.header("X-Session-Token").size(), 64);
}

TEST_P(StatementTest, WrongPasswordsAndQuotesMatchNothing)
{
    // A wrong password, quote tricks in either field, an unknown name and a name in different
    // letter case all answer 200 with no rows and no token, the same as any failed match.
    for (const auto& [user, password] : std::initializer_list<std::pair<QString, QString>>{
             {u"admin"_qs, u"wrong"_qs},
             {u"admin"_qs, u"' or '1'='1"_qs},
             {u"admin' --"_qs, QString::fromUtf8(FleetServer::Password)},
             {u"' or '1'='1"_qs, u"' or '1'='1"_qs},
             {u"nobody"_qs, QString::fromUtf8(FleetServer::Password)},
             {u"ADMIN"_qs, QString::fromUtf8(FleetServer::Password)}}) {
        const HttpTestClient::Response response = run(u"DSP_logon"_qs, signInSql(user, password));
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(rows(response).isEmpty()) << user.toStdString() << " / " << password.toStdString();
        EXPECT_TRUE(response.header("X-Session-Token").isEmpty());
    }
}

TEST_P(StatementTest, NamesWithQuotesSignInExactly)
{
    Storage& storage = fleet->storage();
    // The shared server may still hold this user from an earlier run, so it is removed before
    // being added with a hashed password.
    storage.execute(u"DELETE FROM UserInfo WHERE User_Name=?"_qs, {u"O'Brien"_qs});
    storage.execute(u"INSERT INTO UserInfo (User_Name, User_Pwd, IsForbidden, User_Type, User_WatchRangeType, "
                    "User_RangerList) VALUES (?, ?, 0, 2, '0', '28')"_qs,
                    {u"O'Brien"_qs, Passwords::hash(u"it's"_qs)});
    EXPECT_FALSE(signIn(u"O'Brien"_qs, u"it's"_qs).isEmpty());
    // One character off in the password or in the name is enough to match nothing.
    EXPECT_TRUE(signIn(u"O'Brien"_qs, u"its"_qs).isEmpty());
    EXPECT_TRUE(signIn(u"OBrien"_qs, u"it's"_qs).isEmpty());
}

TEST_P(StatementTest, DisabledUserGetsItsRowButNoSession)
{
    // The right password of a disabled user returns its row, with IsForbidden 1, but no session.
    const HttpTestClient::Response right = run(u"DSP_logon"_qs, signInSql(u"retired"_qs, QString::fromUtf8(FleetServer::Password)));
    ASSERT_EQ(rows(right).size(), 1);
    EXPECT_EQ(cell(right, 0, u"IsForbidden"_qs), 1);
    EXPECT_TRUE(right.header("X-Session-Token").isEmpty());
    EXPECT_TRUE(rows(run(u"DSP_logon"_qs, signInSql(u"retired"_qs, u"wrong"_qs))).isEmpty());
}

TEST_P(StatementTest, EverythingButSignInAndVersionNeedsAValidToken)
{
    const QString ownRow = u"SELECT * FROM UserInfo WHERE User_Name='admin'"_qs;
    // Without a token, or with one the server never gave, the request is refused with 401; the
    // version check needs no token.
    EXPECT_EQ(run(u"DSP_logon"_qs, ownRow).status, 401);
    EXPECT_EQ(run(u"DSP_logon"_qs, ownRow, "0123456789abcdef").status, 401);
    EXPECT_EQ(run(u"DSP_Updateinfo"_qs, u"SELECT * FROM T_system_version_control WHERE Ver1='6' AND Ver2='8' and Ver3='6' "_qs)
                  .status,
              200);
    EXPECT_EQ(run(u"DSP_logon"_qs, ownRow, signIn(u"admin"_qs)).status, 200);
}

TEST_P(StatementTest, AnotherUsersTokenSeesNothingOfTheirs)
{
    const QByteArray agent = signIn(u"agent"_qs);
    // The agent's token returns none of admin's rows, but does return its own three purview rows.
    EXPECT_TRUE(rows(run(u"DSP_logon"_qs, u"SELECT * FROM UserInfo WHERE User_Name='admin'"_qs, agent)).isEmpty());
    EXPECT_TRUE(rows(run(u"DSP_cmdtype"_qs, u"SELECT * FROM UserPurview WHERE User_Name='admin'"_qs, agent)).isEmpty());
    EXPECT_EQ(rows(run(u"DSP_cmdtype"_qs, u"SELECT * FROM UserPurview WHERE User_Name='agent'"_qs, agent)).size(), 3);
}

TEST_P(StatementTest, VehicleCountsFollowTheScope)
{
    const QByteArray admin = signIn(u"admin"_qs);
    const QByteArray agent = signIn(u"agent"_qs);
    // Counts the vehicles of one customer as far as the token's scope allows.
    auto count = [&](const QByteArray& token, const QString& customer) {
        return cell(run(u"DSP_logon"_qs,
                        u"SELECT Count(*) AS CarInfoCount FROM Mobile_Info WHERE Mobile_Consumer_ID=%1"_qs.arg(quoted(customer)),
                        token),
                    0, u"CarInfoCount"_qs);
    };
    EXPECT_EQ(count(admin, u"28"_qs), 4);
    EXPECT_EQ(count(admin, u"27"_qs), 0);
    EXPECT_EQ(count(agent, u"28"_qs), 4);
    EXPECT_EQ(count(agent, u"29"_qs), 0);
    // An empty customer ID counts nothing.
    EXPECT_EQ(count(admin, QString()), 0);
}

TEST_P(StatementTest, CustomerVehiclesComeOrderedWithTheContractNumber)
{
    const HttpTestClient::Response response = run(
        u"DSP_carinfo"_qs,
        u"SELECT * FROM Mobile_Info WHERE Mobile_Consumer_ID='28' order by Mobile_VehicleName,Mobile_VehicleRegistration"_qs,
        signIn(u"admin"_qs));
    ASSERT_EQ(rows(response).size(), 4);
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names << cell(response, i, u"Mobile_VehicleName"_qs).toString();
    }
    // The names sort as text, so the one starting with 10 comes before the one starting with 1 and
    // a non-digit, since the digit 0 sorts before that character.
    EXPECT_EQ(names, (QStringList{u"10号车"_qs, u"1号车"_qs, u"4号车"_qs, u"7号车"_qs}));
    EXPECT_TRUE(cell(response, 0, u"Consumer_Compact_No"_qs).toString().startsWith(u"广州"_qs));
    EXPECT_EQ(response.json()[u"columns"].toArray().size(), 79);
}

TEST_P(StatementTest, VehicleRowCarriesTypedValuesNullsAndNone)
{
    const HttpTestClient::Response response =
        run(u"DSP_carinfo"_qs, u"SELECT * FROM Mobile_Info WHERE ID=4"_qs, signIn(u"admin"_qs));
    ASSERT_EQ(rows(response).size(), 1);
    EXPECT_EQ(cell(response, 0, u"ID"_qs), 4);
    // isDouble holds for any JSON number, so this checks that ID is a number and not text.
    EXPECT_TRUE(cell(response, 0, u"ID"_qs).isDouble());
    EXPECT_EQ(cell(response, 0, u"Mobile_ID"_qs), u"13800000004"_qs);
    EXPECT_EQ(cell(response, 0, u"Mobile_Type"_qs), 2);
    EXPECT_DOUBLE_EQ(cell(response, 0, u"Mobile_OilBox"_qs).toDouble(), 140.0);
    EXPECT_EQ(cell(response, 0, u"Mobile_Tel3"_qs), u"无"_qs);
    // A null column is a JSON null, not an empty text.
    EXPECT_TRUE(cell(response, 0, u"SMSCenter2"_qs).isNull());
    // Date-times come as text in yyyy-MM-dd HH:mm:ss form.
    EXPECT_TRUE(QDateTime::fromString(cell(response, 0, u"Mobile_FixingTime"_qs).toString(), u"yyyy-MM-dd HH:mm:ss"_qs).isValid());
}

TEST_P(StatementTest, VehiclesAndCustomersOutsideTheScopeAreNeverReturned)
{
    const QByteArray dispatcher = signIn(u"dispatcher"_qs);
    const QByteArray watcher = signIn(u"watcher"_qs);
    auto vehicle = [&](const QByteArray& token, int id) {
        return rows(run(u"DSP_carinfo"_qs, u"SELECT * FROM Mobile_Info WHERE ID=%1"_qs.arg(id), token)).size();
    };
    auto customer = [&](const QByteArray& token, int id) {
        return rows(run(u"DSP_ConsumerInfo"_qs, u"SELECT * FROM Consumer_Info WHERE Consumer_ID=%1"_qs.arg(id), token)).size();
    };
    // The dispatcher sees vehicle 2 and customer 29 but not vehicle 1 or customer 28. The watcher
    // sees vehicle 3 and customer 28, and an ID with no vehicle returns nothing.
    EXPECT_EQ(vehicle(dispatcher, 1), 0);
    EXPECT_EQ(vehicle(dispatcher, 2), 1);
    EXPECT_EQ(customer(dispatcher, 28), 0);
    EXPECT_EQ(customer(dispatcher, 29), 1);
    EXPECT_EQ(vehicle(watcher, 1), 0);
    EXPECT_EQ(vehicle(watcher, 3), 1);
    EXPECT_EQ(customer(watcher, 28), 1);
    EXPECT_EQ(customer(watcher, 27), 0);
    EXPECT_EQ(vehicle(watcher, 99), 0);
}

TEST_P(StatementTest, CommandCatalogueRightsAndSettings)
{
    const QByteArray admin = signIn(u"admin"_qs);
    const HttpTestClient::Response all = run(u"DSP_cmdtype"_qs, u"SELECT * FROM OrderCheck_Info ORDER BY OrderCheck_OrderID"_qs, admin);
    // Every command for the first model, every second for the next, the JT/T 808 ones for the third.
    EXPECT_EQ(rows(all).size(), 103 + 52 + 11);
    const HttpTestClient::Response model = run(
        u"DSP_cmdtype1"_qs, u"SELECT * FROM OrderCheck_Info WHERE OrderCheck_MobileType=1 ORDER BY OrderCheck_ID"_qs, admin);
    ASSERT_EQ(rows(model).size(), 103);
    // Model 1's commands in ID order run from order ID 0 to order ID 800.
    EXPECT_EQ(cell(model, 0, u"OrderCheck_OrderID"_qs), u"0"_qs);
    EXPECT_EQ(cell(model, 0, u"OrderCheck_Type"_qs), u"1"_qs);
    EXPECT_EQ(cell(model, 0, u"OrderCheck_Str"_qs), u"点名"_qs);
    EXPECT_EQ(cell(model, 102, u"OrderCheck_OrderID"_qs), u"800"_qs);

    const HttpTestClient::Response rights =
        run(u"DSP_cmdtype"_qs, u"SELECT * FROM UserPurview WHERE User_Name='dispatcher'"_qs, signIn(u"dispatcher"_qs));
    ASSERT_EQ(rows(rights).size(), 3);
    EXPECT_EQ(cell(rights, 0, u"MobileType"_qs), u"1"_qs);
    // The dispatcher's rights for the first model start with the expected flags.
    EXPECT_TRUE(cell(rights, 0, u"Purview"_qs).toString().startsWith(u"1110111"_qs));

    const HttpTestClient::Response proxy =
        run(u"DSP_Other1"_qs, u"select * from T_system_config where sys_type='sys_proxy' and sys_name='ditu'"_qs, admin);
    EXPECT_EQ(cell(proxy, 0, u"proxy_port"_qs), u"3188"_qs);
    const HttpTestClient::Response password =
        run(u"DSP_Other1"_qs, u"select * from T_system_config where sys_type='dmjg_limite_pw' and sys_name='pw'"_qs, admin);
    EXPECT_EQ(cell(password, 0, u"sys_value"_qs), u"8888"_qs);
    // A version triple that is not in the table returns no rows, and needs no token.
    EXPECT_TRUE(rows(run(u"DSP_Updateinfo"_qs,
                         u"SELECT * FROM T_system_version_control WHERE Ver1='6' AND Ver2='8' and Ver3='5' "_qs))
                    .isEmpty());
}

TEST_P(StatementTest, StatementsOutsideTheCatalogueAreRefused)
{
    const QByteArray admin = signIn(u"admin"_qs);
    // Each statement differs from an allowed one by an added condition, a non-number, an added
    // space, a quoted number, an appended statement, a different column list, a lower-case table
    // name, another provider's table or a delete. Every one is refused with 400 and the same
    // message, however close it comes.
    for (const auto& [provider, sql] : std::initializer_list<std::pair<QString, QString>>{
             {u"DSP_carinfo"_qs, u"SELECT * FROM Mobile_Info WHERE ID=1 or 1=1"_qs},
             {u"DSP_carinfo"_qs, u"SELECT * FROM Mobile_Info WHERE ID=x"_qs},
             {u"DSP_carinfo"_qs, u"SELECT * FROM Mobile_Info WHERE ID= 1"_qs},
             {u"DSP_ConsumerInfo"_qs, u"SELECT * FROM Consumer_Info WHERE Consumer_ID='28'"_qs},
             {u"DSP_cmdtype1"_qs, u"SELECT * FROM OrderCheck_Info WHERE OrderCheck_MobileType=1;DROP TABLE UserInfo ORDER BY OrderCheck_ID"_qs},
             {u"DSP_ModifyPwd"_qs, u"select User_Pwd from UserInfo where User_Name='admin'"_qs},
             {u"DSP_logon"_qs, u"select * from userinfo where User_Name='admin' and User_Pwd='x'"_qs},
             {u"DSP_carinfo"_qs, u"SELECT * FROM UserInfo WHERE User_Name='admin'"_qs},
             {u"DSP_logon"_qs, u"DELETE FROM UserInfo"_qs}}) {
        const HttpTestClient::Response response = run(provider, sql, admin);
        EXPECT_EQ(response.status, 400) << sql.toStdString();
        EXPECT_EQ(response.json()[u"error"], u"statement not allowed"_qs) << sql.toStdString();
    }
    // An allowed update is refused when it is sent in open mode instead of execute.
    EXPECT_EQ(run(u"DSP_ModifyPwd"_qs, u"UPDATE UserInfo SET User_Pwd='x' WHERE User_Name='admin'"_qs, admin, u"open"_qs).status, 400);
}

TEST_P(StatementTest, PasswordChangeReachesOnlyTheOwnUser)
{
    Storage& storage = fleet->storage();
    // Removes any user left by an earlier run on the shared server before adding it again.
    storage.execute(u"DELETE FROM UserInfo WHERE User_Name=?"_qs, {u"changer"_qs});
    storage.execute(u"INSERT INTO UserInfo (User_Name, User_Pwd, IsForbidden, User_Type, User_WatchRangeType, "
                    "User_RangerList) VALUES ('changer', ?, 0, 2, '0', '28')"_qs,
                    {Passwords::hash(u"old"_qs)});
    const QByteArray token = signIn(u"changer"_qs, u"old"_qs);
    ASSERT_FALSE(token.isEmpty());
    const QByteArray otherSeat = signIn(u"changer"_qs, u"old"_qs);
    const QString ownRow = u"SELECT * FROM UserInfo WHERE User_Name='changer'"_qs;
    ASSERT_EQ(run(u"DSP_logon"_qs, ownRow, otherSeat).status, 200);
    const auto change = [&](const QString& password, const QString& user) {
        return run(u"DSP_ModifyPwd"_qs, u"UPDATE UserInfo SET User_Pwd=%1 WHERE User_Name=%2"_qs.arg(quoted(password), quoted(user)),
                   token, u"execute"_qs);
    };
    // Naming another user changes nothing, so zero rows are affected.
    EXPECT_EQ(change(u"taken"_qs, u"admin"_qs).json()[u"rowsAffected"], 0);
    // An empty or blank new password is refused with 400.
    for (const QString& empty : {QString(), u"  "_qs}) {
        const HttpTestClient::Response refused = change(empty, u"changer"_qs);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.json()[u"error"], u"the new password must not be empty"_qs);
    }
    // The refused changes left both passwords as they were.
    EXPECT_FALSE(signIn(u"changer"_qs, u"old"_qs).isEmpty());
    EXPECT_FALSE(signIn(u"admin"_qs).isEmpty());
    // quoted() doubles the quote, and the stored password is the one containing the quote.
    EXPECT_EQ(change(u"new'one"_qs, u"changer"_qs).json()[u"rowsAffected"], 1);
    EXPECT_TRUE(signIn(u"changer"_qs, u"old"_qs).isEmpty());
    EXPECT_FALSE(signIn(u"changer"_qs, u"new'one"_qs).isEmpty());
    // The change ends the user's other sessions and keeps the one that made it.
    EXPECT_EQ(run(u"DSP_logon"_qs, ownRow, otherSeat).status, 401);
    EXPECT_EQ(run(u"DSP_logon"_qs, ownRow, token).status, 200);
    const QString stored = storage.query(u"SELECT User_Pwd FROM UserInfo WHERE User_Name='changer'"_qs, {},
                                         {{u"User_Pwd"_qs, ColumnType::Text}})
                               .rows[0][0]
                               .toString();
    // Although the statement sets plain text, the stored value starts like an argon2id hash
    // string.
    EXPECT_TRUE(stored.startsWith(u"$argon2id$"_qs));
}

TEST_P(StatementTest, ReportWorkTablesBelongToTheirSession)
{
    const QByteArray admin = signIn(u"admin"_qs);
    const QByteArray dispatcher = signIn(u"dispatcher"_qs);
    // The key is fixed, so the tables are dropped at the end for the next test on this server.
    const QString key = u"202612120800001234"_qs;
    HttpTestClient client(fleet->port());
    auto exec = [&](const QString& sql, const QByteArray& token = {}) {
        return client.statement(u"DSP_Other1"_qs, u"execute"_qs, sql, token.isEmpty() ? admin : token);
    };
    const QString online = u"ONLINE_#%1#"_qs.arg(key);
    const QString ids = u"ONLINECARID_#%1#"_qs.arg(key);
    // Dropping a table the session has not yet created is refused.
    EXPECT_EQ(exec(u"drop table "_qs + online).status, 400);
    ASSERT_EQ(exec(u"create TABLE "_qs + online + u" (recno int IDENTITY (1, 1) NOT NULL ,carid int null ,gpstime datetime null,"
                                                  "recvtime datetime null,Mileages float null) "_qs)
                  .status,
              200);
    ASSERT_EQ(exec(u"create table "_qs + ids + u"(carid int NULL)"_qs).status, 200);
    // The vehicles go in out of order, yet the read below still starts at vehicle 1.
    for (int vehicle : {4, 1, 2}) {
        ASSERT_EQ(exec(u"insert into %1(carid) values(%2)"_qs.arg(ids).arg(vehicle)).status, 200);
    }
    const QString start = QDate::currentDate().addDays(-1).toString(u"yyyy-MM-dd"_qs) + u" 00:00:00"_qs;
    const QString end = QDate::currentDate().toString(u"yyyy-MM-dd"_qs) + u" 23:59:59"_qs;
    // Copies, from each position table, the rows of vehicles 1, 2 and 4 received yesterday or
    // today.
    for (const QString& source : {u"EveryDayLastGpsLog"_qs, u"LastGpsLog"_qs}) {
        const HttpTestClient::Response copied = exec(
            u"insert into %1(carid,gpstime,recvtime,Mileages) select  MobileID,GpsTime,Recvtime,Mileages from %2 where "
            "MobileID in (select carid from %3) and ( Recvtime>='%4' and Recvtime<='%5')  "_qs.arg(online, source, ids, start, end));
        ASSERT_EQ(copied.status, 200) << copied.body.toStdString();
    }
    // Another session cannot read the table and gets 400.
    EXPECT_EQ(client.statement(u"DSP_Other1"_qs, u"open"_qs, u"select * from %1 order by carid,recvtime"_qs.arg(online), dispatcher)
                  .status,
              400);
    const HttpTestClient::Response read =
        client.statement(u"DSP_Other1"_qs, u"open"_qs, u"select * from %1 order by carid,recvtime"_qs.arg(online), admin);
    ASSERT_EQ(read.status, 200);
    const QJsonArray table = rows(read);
    qint64 expected = 0;
    for (const QString& source : {u"EveryDayLastGpsLog"_qs, u"LastGpsLog"_qs}) {
        // Counts the same rows straight from storage, one count per source table, to compare with
        // what the work table received.
        expected += fleet->storage()
                        .query(u"SELECT COUNT(*) FROM %1 WHERE MobileID IN (1, 2, 4) AND Recvtime>=? AND Recvtime<=?"_qs.arg(source),
                               {start, end}, {{u"n"_qs, ColumnType::Integer}})
                        .rows[0][0]
                        .toLongLong();
    }
    // There must be at least three rows, so the ordering check has rows to compare.
    ASSERT_GE(expected, 3);
    ASSERT_EQ(table.size(), expected);
    EXPECT_EQ(read.json()[u"columns"].toArray().toVariantList(),
              (QVariantList{u"recno"_qs, u"carid"_qs, u"gpstime"_qs, u"recvtime"_qs, u"Mileages"_qs}));
    // Rows are ordered by carid, then by the text of their receive time.
    for (qsizetype i = 1; i < table.size(); ++i) {
        const QJsonArray before = table[i - 1].toArray();
        const QJsonArray row = table[i].toArray();
        EXPECT_TRUE(before[1].toInt() < row[1].toInt()
                    || (before[1].toInt() == row[1].toInt() && before[3].toString() <= row[3].toString()));
    }
    EXPECT_EQ(table[0].toArray()[1], 1);
    // Both drops succeed for the session that created the tables.
    EXPECT_EQ(exec(u"drop table "_qs + online).status, 200);
    EXPECT_EQ(exec(u"drop table "_qs + ids).status, 200);
}

TEST_P(StatementTest, LinkStatementsUpdateVehiclesInScopeOnly)
{
    const QByteArray dispatcher = signIn(u"dispatcher"_qs);
    auto ownerMessage = [&](int vehicle) {
        // Sets the owner message through the link statement; the doubled quotes in the SQL are
        // stored as single quotes.
        return run(u"DSP_update_carinfo"_qs, u"UPDATE CarInfoList SET UserMemo='请回电''王'' ' WHERE Car_ID=%1 "_qs.arg(vehicle),
                   dispatcher, u"execute"_qs)
            .json()[u"rowsAffected"]
            .toInt();
    };
    // Vehicle 2 is in the dispatcher's scope and is updated, while vehicle 1 is not and gets zero
    // rows.
    EXPECT_EQ(ownerMessage(2), 1);
    EXPECT_EQ(ownerMessage(1), 0);
    // The stored memos show that the update reached Mobile_Info for vehicle 2 only.
    const ResultSet stored = fleet->storage().query(u"SELECT ID, UserMemo FROM Mobile_Info WHERE ID IN (1, 2) ORDER BY ID"_qs, {},
                                                    {{u"ID"_qs, ColumnType::Integer}, {u"UserMemo"_qs, ColumnType::Text}});
    EXPECT_NE(stored.rows[0][1].toString(), u"请回电'王' "_qs);
    EXPECT_EQ(stored.rows[1][1].toString(), u"请回电'王' "_qs);
}

TEST_P(StatementTest, HistoryStatementsPageAVehiclesRecordsOfTheSpanInScopeOnly)
{
    // Vehicle 2 is in the dispatcher's scope, vehicle 1 is not; each has records on both sides of
    // the span's ends, stored out of time order, and vehicle 2 two of the span's first second.
    Storage& storage = fleet->storage();
    QList<std::pair<qint64, QString>> records;
    for (const qint64 vehicle : {1, 2}) {
        for (const QString& time : {u"2025-03-10 08:00:01"_qs, u"2025-03-10 07:59:59"_qs, u"2025-03-10 09:00:00"_qs,
                                    u"2025-03-10 08:00:00"_qs}) {
            records.append({vehicle, time});
        }
    }
    // A second record at the span's first second for vehicle 2, so two records share one time.
    records.append({2, u"2025-03-10 08:00:00"_qs});
    for (const QString& table : {u"GpsTrack"_qs, u"OperationLog"_qs, u"AlarmLog"_qs}) {
        // Clears these vehicles' rows in all three tables first, since the shared server may hold
        // rows from an earlier run.
        storage.execute(u"DELETE FROM %1 WHERE MobileID IN (1, 2)"_qs.arg(table));
    }
    for (const auto& [vehicle, time] : records) {
        storage.insert(u"GpsTrack"_qs, {u"MobileID"_qs, u"CarCode"_qs, u"GpsTime"_qs, u"RecvTime"_qs, u"GpsValid"_qs},
                       {{vehicle, u"粤A0000%1"_qs.arg(vehicle), time, time, u"TRUE"_qs}});
        storage.insert(u"OperationLog"_qs, {u"MobileID"_qs, u"OperateType"_qs, u"OperateScribe"_qs, u"RecvTime"_qs},
                       {{vehicle, 3, u"操作记录"_qs, time}});
        storage.insert(u"AlarmLog"_qs, {u"MobileID"_qs, u"AlarmClass"_qs, u"AlarmName"_qs, u"AlarmTime"_qs, u"RecvTime"_qs},
                       {{vehicle, 2, u"超速报警"_qs, time, time}});
    }
    const QByteArray admin = signIn(u"admin"_qs);
    const QByteArray dispatcher = signIn(u"dispatcher"_qs);
    const struct {
        QString table;
        QString timeColumn;
        QString keyColumn;
    } statements[] = {{u"GpsTrack"_qs, u"GpsTime"_qs, u"GpsId"_qs},
                      {u"OperationLog"_qs, u"RecvTime"_qs, u"LogId"_qs},
                      {u"AlarmLog"_qs, u"AlarmTime"_qs, u"LogId"_qs}};
    const QString start = u"2025-03-10 08:00:00"_qs;
    const QString end = u"2025-03-10 08:30:00"_qs;
    for (const auto& [table, timeColumn, keyColumn] : statements) {
        SCOPED_TRACE(table.toStdString());
        auto page = [&](const QByteArray& token, int vehicle, const QString& after, qint64 afterKey, const QString& until,
                        qint64 rows) {
            // Fetches rows strictly after the pair (after, afterKey) and up to until, ordered by
            // time then key, with at most rows of them. With afterKey 0, the records of the start
            // second are included when their keys are above 0.
            return run(u"DSP_History"_qs, u"SELECT * FROM %1 WHERE MobileID=%2 AND (%3,%4)>('%5',%6) AND %3<='%7' ORDER BY %3,%4 LIMIT %8"_qs
                                              .arg(table)
                                              .arg(vehicle)
                                              .arg(timeColumn, keyColumn, after)
                                              .arg(afterKey)
                                              .arg(until)
                                              .arg(rows),
                       token);
        };
        // For vehicle 2 the span holds the two records at 08:00:00 and the one at 08:00:01; the
        // records at 07:59:59 and 09:00:00 lie outside it.
        const HttpTestClient::Response whole = page(dispatcher, 2, start, 0, end, 5000);
        ASSERT_EQ(whole.status, 200) << whole.body.toStdString();
        ASSERT_EQ(rows(whole).size(), 3);
        EXPECT_EQ(cell(whole, 0, timeColumn), start);
        EXPECT_EQ(cell(whole, 1, timeColumn), start);
        // The two records of one second are told apart by their keys.
        EXPECT_LT(cell(whole, 0, keyColumn).toInteger(), cell(whole, 1, keyColumn).toInteger());
        EXPECT_EQ(cell(whole, 2, timeColumn), u"2025-03-10 08:00:01"_qs);
        EXPECT_EQ(cell(whole, 2, u"MobileID"_qs), 2);

        // Pages of two, each after the last record of the one before, split the two records of
        // one second and lose none.
        const HttpTestClient::Response first = page(dispatcher, 2, start, 0, end, 2);
        ASSERT_EQ(rows(first).size(), 2);
        EXPECT_EQ(cell(first, 1, keyColumn), cell(whole, 1, keyColumn));
        // Restarting after the first page's last time and key returns only the third record, so no
        // record is lost or repeated.
        const HttpTestClient::Response second = page(dispatcher, 2, start, cell(first, 1, keyColumn).toInteger(), end, 2);
        ASSERT_EQ(rows(second).size(), 1);
        EXPECT_EQ(cell(second, 0, keyColumn), cell(whole, 2, keyColumn));

        // Outside the scope the answer is 200 with no rows, but with the table's full column list.
        const HttpTestClient::Response outOfScope = page(dispatcher, 1, u"2025-03-10 00:00:00"_qs, 0, u"2025-03-10 23:59:59"_qs, 10);
        EXPECT_EQ(outOfScope.status, 200);
        EXPECT_TRUE(rows(outOfScope).isEmpty());
        EXPECT_EQ(outOfScope.json()[u"columns"].toArray().size(), FleetTable(table).columns.size());
        // Admin sees all four of vehicle 1's records that day.
        EXPECT_EQ(rows(page(admin, 1, u"2025-03-10 00:00:00"_qs, 0, u"2025-03-10 23:59:59"_qs, 10)).size(), 4);
        // An impossible date as the end of the span is refused.
        EXPECT_EQ(page(admin, 1, u"2025-03-10 00:00:00"_qs, 0, u"2025-02-30 00:00:00"_qs, 10).status, 400);
        // An empty token gets 401.
        EXPECT_EQ(page({}, 2, start, 0, end, 10).status, 401);
        // Page sizes of 0 and 5001 both fall outside the allowed range of 1 to 5000.
        for (const qint64 refused : {0, 5001}) {
            const HttpTestClient::Response tooLarge = page(admin, 2, start, 0, end, refused);
            EXPECT_EQ(tooLarge.status, 400) << refused;
            EXPECT_EQ(tooLarge.json()[u"error"].toString(), u"a history page holds 1 to 5000 rows"_qs);
        }
    }
}

// BackendName names the test instances by backend.
INSTANTIATE_TEST_SUITE_P(Backends, StatementTest,
                         testing::Values(FleetServer::Backend::SQLite, FleetServer::Backend::PostgreSQL), BackendName);

} // namespace
