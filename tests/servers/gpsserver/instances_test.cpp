/*
 * Starts two GPS servers and two application servers on one scratch PostgreSQL database, then
 * checks that what happens on one instance reaches the others. SetUp seeds the database before any
 * process starts, so every test begins with all four listening on ephemeral ports. The JT/T 808
 * test starts its own pair of gateway servers through gpsServer. Seats are LineClient connections
 * logged on as admin. The line and alarm predicates pick out messages about vehicle 1, so waitFor
 * skips other traffic. Sessions are checked through HttpTestClient, and stored fixes are read
 * straight from the shared database through Storage.
 */
#include "base64.h"
#include "gbk.h"
#include "httptestclient.h"
#include "jt808location.h"
#include "jt808terminal.h"
#include "lineclient.h"
#include "scratchdatabase.h"
#include "serverprocess.h"
#include "storage.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Given to the seeder and used by every log-on; the session test also builds its sign-in SQL from
// it, so the two must agree.
const QString Password = u"pw"_qs;

// Adds the vehicle id to a fixed base, so vehicle 1 is 13800000001 and vehicle 2 is 13800000002;
// the 64-bit literal keeps the sum out of int range.
QString terminal(int vehicle)
{
    return QString::number(13800000000LL + vehicle);
}

// Makes an SQL string literal by doubling each single quote, so it's becomes 'it''s'. The QString
// copy lets replace work on a const argument.
QString quoted(const QString& text)
{
    return u"'"_qs + QString(text).replace(u"'"_qs, u"''"_qs) + u"'"_qs;
}

// A fleet that outgrows one machine: two GPS servers and two application servers on one
// PostgreSQL database. The first GPS server moves vehicle 1 and raises its alarms; seats on
// either server see what operators do on the other.
class InstancesTest : public testing::Test {
protected:
    // Without a database URL the test is skipped, unless this run demands PostgreSQL, in which
    // case it fails. Seeding must finish before any server starts, because all of them open the
    // same database.
    void SetUp() override
    {
        database = ScratchDatabase::create();
        if (!database) {
            if (ScratchDatabase::requiredByThisRun()) {
                FAIL() << "ORVA_TEST_POSTGRES_URL is not set but this run requires PostgreSQL";
            }
            GTEST_SKIP() << "ORVA_TEST_POSTGRES_URL is not set; scripts/test sets it";
        }
        ASSERT_TRUE(ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), database->url(), {2, 4, 0, Password}));
        // Only this server simulates, and only one vehicle, so vehicle 1's reports and alarms come
        // to seats through it.
        moving = gpsServer({u"--simulate"_qs, u"--vehicles"_qs, u"1"_qs, u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"10"_qs});
        serving = gpsServer({});
        for (auto& server : applicationServers) {
            server = std::make_unique<ServerProcess>(
                QStringLiteral(ORVA_APPSERVER), QStringList{u"--db"_qs, database->url(), u"--listen"_qs, u"127.0.0.1:0"_qs});
        }
        // A port of 0 means the process never reported a listening port; its output is printed to
        // show why.
        for (ServerProcess* server : {moving.get(), serving.get(), applicationServers[0].get(), applicationServers[1].get()}) {
            ASSERT_NE(server->port(), 0) << server->output().toStdString();
        }
    }

    // Every GPS server gets the shared database and an ephemeral local port; the given options are
    // appended after these.
    std::unique_ptr<ServerProcess> gpsServer(const QStringList& options) const
    {
        return std::make_unique<ServerProcess>(
            QStringLiteral(ORVA_GPSSERVER), QStringList{u"--db"_qs, database->url(), u"--listen"_qs, u"127.0.0.1:0"_qs} + options);
    }

    // A failed log-on is recorded as a failure, but the client is still returned so the test can
    // reach its own assertions.
    static std::unique_ptr<LineClient> seat(ServerProcess& server)
    {
        auto client = std::make_unique<LineClient>(server.port());
        EXPECT_TRUE(client->logOn(u"admin"_qs, Password));
        return client;
    }

    // Matches lines of exactly this kind about vehicle 1; fields.value(0) gives an empty string
    // for a line with no fields, so such lines never match.
    static auto line(LinkKind kind)
    {
        return [=](const ReceivedLine& received) { return received.kind == kind && received.fields.value(0) == terminal(1); };
    }

    // Compares only the main type, so alarms of every class match and the subtype, which carries
    // the class, is left for the test to check.
    static auto alarm()
    {
        return [](const ReceivedLine& received) {
            return received.kind.mainType == LinkKinds::AlarmReport.mainType && received.fields.value(0) == terminal(1);
        };
    }

    std::unique_ptr<ScratchDatabase> database;
    std::unique_ptr<ServerProcess> moving;
    std::unique_ptr<ServerProcess> serving;
    // Both slots are filled in SetUp and share the database with the GPS servers.
    std::unique_ptr<ServerProcess> applicationServers[2];
};

// A note sent on the far server must reach the near seat. An owner message sent on the near server
// must reach the far seat and return to its sender exactly once.
TEST_F(InstancesTest, OperatorActionsReachTheSeatsOfTheOtherGpsServer)
{
    auto near = seat(*moving);
    auto far = seat(*serving);

    const QString note = terminal(1) + u",操作员：admin(),已派车处理"_qs;
    // The note goes out GBK-encoded and then base64-encoded; the relayed line carries it decoded,
    // in field 2.
    far->send(LinkKinds::StatementOrNote, u"0"_qs, QString::fromLatin1(Base64::encode(Gbk::encode(note))));
    const std::optional<ReceivedLine> relayedNote = near->waitFor(line(LinkKinds::OperationNote));
    ASSERT_TRUE(relayedNote);
    EXPECT_EQ(relayedNote->fields, (QStringList{terminal(1), u"3"_qs, note, u"操作记录"_qs}));

    near->send(LinkKinds::OwnerMessage, terminal(1), u"请回电, 谢谢"_qs);
    const std::optional<ReceivedLine> message = far->waitFor(line(LinkKinds::OwnerMessageRelay));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->fields, (QStringList{terminal(1), u"8"_qs, u"1"_qs, u"请回电, 谢谢"_qs}));
    EXPECT_TRUE(near->waitFor(line(LinkKinds::OwnerMessageRelay)));
    // The second wait is given 500 ms and must time out, which proves the sender got only one
    // copy.
    EXPECT_FALSE(near->waitFor(line(LinkKinds::OwnerMessageRelay), 500)) << "an own operation came back twice";
}

// When the far seat takes the alarm, a handling line is relayed and the next alarm of vehicle 1 at
// the near seat comes in the handled-elsewhere class. Completing the alarm brings the ordinary
// class back on the alarm after that.
TEST_F(InstancesTest, AlarmTakenOnTheOtherGpsServerMakesTheAlarmsClassTenUntilCompleted)
{
    auto near = seat(*moving);
    auto far = seat(*serving);

    far->send(LinkKinds::AlarmHandling, terminal(1), u"1,0"_qs);
    const std::optional<ReceivedLine> taken = near->waitFor(line(LinkKinds::AlarmHandlingRelay));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->fields, (QStringList{terminal(1), u"7"_qs, u"0"_qs, u"admin已接警处理"_qs}));
    // The 10 s wait leaves time for the simulator to raise another alarm of vehicle 1.
    const std::optional<ReceivedLine> masked = near->waitFor(alarm(), 10000);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->kind.subType, LinkKinds::HandledElsewhereAlarmClass);

    far->send(LinkKinds::AlarmCompletion, terminal(1), u"1,0"_qs);
    const std::optional<ReceivedLine> completed = near->waitFor(line(LinkKinds::AlarmHandlingRelay));
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->fields, (QStringList{terminal(1), u"7"_qs, u"1"_qs, u"admin已完成报警处理"_qs}));
    const std::optional<ReceivedLine> plain = near->waitFor(alarm(), 10000);
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->kind.subType, LinkKinds::HandledElsewhereAlarmClass);
}

TEST_F(InstancesTest, AlarmHandlingEndsEverywhereWithTheSeatThatHeldIt)
{
    auto near = seat(*moving);
    auto far = seat(*serving);
    far->send(LinkKinds::AlarmHandling, terminal(1), u"1,0"_qs);
    ASSERT_TRUE(near->waitFor(line(LinkKinds::AlarmHandlingRelay)));
    const std::optional<ReceivedLine> masked = near->waitFor(alarm(), 10000);
    ASSERT_TRUE(masked);
    ASSERT_EQ(masked->kind.subType, LinkKinds::HandledElsewhereAlarmClass);

    // No completion is sent, so closing the far seat's connection has to be what ends the
    // handling.
    far.reset();
    std::optional<ReceivedLine> next;
    // Alarms already on their way may still carry the masked class, so up to 20 are read. The loop
    // stops at the first unmasked alarm or at a 10 s gap.
    for (int alarms = 0; alarms < 20; ++alarms) {
        next = near->waitFor(alarm(), 10000);
        if (!next || next->kind.subType != LinkKinds::HandledElsewhereAlarmClass) {
            break;
        }
    }
    ASSERT_TRUE(next);
    EXPECT_NE(next->kind.subType, LinkKinds::HandledElsewhereAlarmClass);
}

// Tokens issued by either application server work on the other. A password change made with one
// token ends the other token's session on both servers, while the token used for the change stays
// valid.
TEST_F(InstancesTest, SessionsHoldOnEveryApplicationServerAndEndEverywhereWithAPasswordChange)
{
    HttpTestClient first(applicationServers[0]->port());
    HttpTestClient second(applicationServers[1]->port());
    const QString signIn = u"select * from UserInfo where User_Name='admin' and User_Pwd=%1"_qs.arg(quoted(Password));
    // Each sign-in returns its session token in the X-Session-Token header; kept and ended are
    // named for how they fare after the password change.
    const QByteArray kept = first.statement(u"DSP_logon"_qs, u"open"_qs, signIn).header("X-Session-Token");
    const QByteArray ended = second.statement(u"DSP_logon"_qs, u"open"_qs, signIn).header("X-Session-Token");
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_FALSE(ended.isEmpty());
    const QString read = u"SELECT * FROM Mobile_Info WHERE ID=1"_qs;
    EXPECT_EQ(second.statement(u"DSP_carinfo"_qs, u"open"_qs, read, kept).status, 200);
    // Each token is used on the server that did not issue it.
    EXPECT_EQ(first.statement(u"DSP_carinfo"_qs, u"open"_qs, read, ended).status, 200);

    const QString change = u"UPDATE UserInfo SET User_Pwd='changed' WHERE User_Name='admin'"_qs;
    // The change goes through the second server carrying the first server's token.
    EXPECT_EQ(second.statement(u"DSP_ModifyPwd"_qs, u"execute"_qs, change, kept).status, 200);
    // After the change, ended gets 401 on both servers, and kept still gets 200 on both.
    for (HttpTestClient* client : {&first, &second}) {
        EXPECT_EQ(client->statement(u"DSP_carinfo"_qs, u"open"_qs, read, ended).status, 401);
        EXPECT_EQ(client->statement(u"DSP_carinfo"_qs, u"open"_qs, read, kept).status, 200);
    }
}


// A JT/T 808 terminal's code is kept in the database: registered at one GPS server, it opens the
// other, whose late fixes leave the newest as the vehicle's last position.
TEST_F(InstancesTest, Jt808TerminalRegisteredAtOneServerSignsOnAtTheOther)
{
    const QStringList gateway = {u"--jt808-listen"_qs, u"127.0.0.1:0"_qs};
    const std::unique_ptr<ServerProcess> first = gpsServer(gateway);
    const std::unique_ptr<ServerProcess> second = gpsServer(gateway);
    // The gateway port is read from each server's output; 0 means it was not found there.
    const quint16 firstPort = Jt808TestTerminal::gatewayPort(first->output());
    const quint16 secondPort = Jt808TestTerminal::gatewayPort(second->output());
    ASSERT_NE(firstPort, 0) << first->output().toStdString();
    ASSERT_NE(secondPort, 0) << second->output().toStdString();

    // The 2013 edition needs one leading zero on the terminal number, giving 013800000002.
    const QString phone = u"0"_qs + terminal(2);
    Jt808TestTerminal registering(firstPort, phone, Jt808Edition::V2013);
    registering.send(Jt808Id::Registration,
                     Jt808RegistrationBody({44, 100, u"T"_qs, u"JT808-V2"_qs, u"T2"_qs, 1, u"粤A00002"_qs}, Jt808Edition::V2013));
    const std::optional<Jt808Frame> registered = registering.waitFor(Jt808Id::RegistrationResponse);
    ASSERT_TRUE(registered);
    const QString code = ReadJt808RegistrationResponse(registered->body).value.authenticationCode;
    // The code was issued by the first server and is now presented to the second, which must
    // accept it with Success.
    ASSERT_GE(code.size(), 16);

    auto far = seat(*second);
    Jt808TestTerminal moved(secondPort, phone, Jt808Edition::V2013);
    const quint16 authentication = moved.send(Jt808Id::Authentication, Jt808AuthenticationBody({code, {}, {}}, Jt808Edition::V2013));
    const std::optional<Jt808GeneralResponse> accepted = moved.responseTo(authentication);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->result, Jt808Result::Success);

    // Drops milliseconds so that fix times are whole seconds.
    const QDateTime now = QDateTime::currentDateTime().addMSecs(-QDateTime::currentDateTime().time().msec());
    const auto fix = [](const QDateTime& time, double latitude) {
        Jt808Location location;
        location.status = Jt808Status::AccOn | Jt808Status::Located;
        location.latitude = latitude;
        location.longitude = 113.5;
        location.time = time.toMSecsSinceEpoch();
        return location;
    };
    moved.send(Jt808Id::Location, Jt808LocationBody(fix(now, 23.5)));
    const std::optional<ReceivedLine> position = far->waitFor(
        [](const ReceivedLine& received) { return received.kind == LinkKinds::PositionReport && received.fields.value(0) == terminal(2); });
    ASSERT_TRUE(position);
    EXPECT_EQ(position->fields.value(2), u"23.500000"_qs);
    // A blind-area batch holds one fix ten minutes older than the live one. It must be stored
    // without displacing the newer position.
    const quint16 late = moved.send(Jt808Id::LocationBatch,
                                    Jt808LocationBatchBody({Jt808LocationBatch::BlindArea, {fix(now.addSecs(-600), 23.1)}}));
    ASSERT_TRUE(moved.responseTo(late));

    const auto stored = [&] {
        return Storage::open(database->url())
            ->query(u"SELECT COUNT(*) AS n FROM GpsTrack WHERE MobileID=2"_qs, {}, {{u"n"_qs, ColumnType::Integer}})
            .rows.value(0)
            .value(0)
            .toInt();
    };
    // The track can lag the acknowledgement, so the count is polled every 50 ms for up to 10 s
    // before the exact check.
    const QDeadlineTimer deadline(10000);
    while (stored() < 2 && !deadline.hasExpired()) {
        QThread::msleep(50);
    }
    ASSERT_EQ(stored(), 2);
    // The single LastGpsLog row must hold the live fix at 23.5, not the older 23.1 that arrived
    // after it.
    const ResultSet last = Storage::open(database->url())
                               ->query(u"SELECT Latitude FROM LastGpsLog WHERE MobileID=2"_qs, {}, {{u"Latitude"_qs, ColumnType::Real}});
    ASSERT_EQ(last.rows.size(), 1);
    EXPECT_DOUBLE_EQ(last.rows[0][0].toDouble(), 23.5);
}

} // namespace
