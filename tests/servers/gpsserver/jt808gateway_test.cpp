/*
 * Tests the GPS server's JT/T 808 gateway end to end: test terminals sign on, report, get refused
 * or take commands, and admin seats and the SQLite track tables show the results. A suite-wide
 * setup seeds one temporary SQLite fleet and starts one server with a gateway and a 3 second
 * authentication timeout. Every fixture test shares that process and database, so state one test
 * leaves, such as a signed-on terminal or stored track rows, is still there for later tests.
 * Helpers build phone numbers for both editions, whole-second fixes, and predicates that let
 * LineClient::waitFor pick out lines about one vehicle. A last test runs the server's own
 * simulator with JT/T 808 vehicles instead of test terminals.
 */
#include "base64.h"
#include "fleetsimulator.h"
#include "gbk.h"
#include "jt808location.h"
#include "jt808vocabulary.h"
#include "jt808terminal.h"
#include "lineclient.h"
#include "linkmessages.h"
#include "serverprocess.h"
#include "storage.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Given to the seeder and used by every seat's log-on.
const QString Password = u"pw"_qs;

// Vehicles 2, 5, 8 ... carry the JT/T 808 model; their SIM number is 13800000000 + id.
QString terminalOf(int vehicle)
{
    // For example, vehicle 8 gives 13800000008.
    return QString::number(13800000000LL + vehicle);
}

QString plateOf(int vehicle)
{
    // Pads the id to five digits with zeros, so vehicle 5 becomes 粤A00005, the plate a terminal
    // signs on with.
    return u"粤A%1"_qs.arg(vehicle, 5, 10, QLatin1Char('0'));
}

QString phone2013(int vehicle)
{
    // The 2013 edition carries a 12-digit phone number, so the 11-digit terminal number gets one
    // leading zero: 013800000002.
    return u"0"_qs + terminalOf(vehicle);
}

QString phone2019(int vehicle)
{
    // The 2019 edition carries 20 digits, so nine zeros are added: 00000000013800000005.
    return u"000000000"_qs + terminalOf(vehicle);
}

QDateTime second(const QDateTime& time)
{
    // Cuts the milliseconds, so 12:00:00.750 becomes 12:00:00. Fix times then hold only whole
    // seconds.
    return time.addMSecs(-time.time().msec());
}

// Builds a located, ACC-on fix with fixed altitude, speed, direction, mileage and satellites.
// Tests vary only the time, position and alarm bits, and seat lines are expected to show speed
// 36.5 and direction 90 from it.
Jt808Location fix(const QDateTime& time, double latitude = 23.123456, double longitude = 113.654321, quint32 alarm = 0)
{
    Jt808Location location;
    location.alarm = alarm;
    location.status = Jt808Status::AccOn | Jt808Status::Located;
    location.latitude = latitude;
    location.longitude = longitude;
    location.altitude = 12;
    location.speed = 36.5;
    location.direction = 90;
    location.time = second(time).toMSecsSinceEpoch();
    location.mileage = 1234.5;
    location.satellites = 9;
    return location;
}

// A seeded fleet and a GPS server that serves JT/T 808 terminals and moves nothing of its own.
class Jt808GatewayTest : public testing::Test {
protected:
    // Runs once for the whole suite. Its outcome is kept in seeded, the server and gatewayPort,
    // and each test's SetUp checks them.
    static void SetUpTestSuite()
    {
        // Allocated on the heap so the directory and the database file in it last until
        // TearDownTestSuite.
        directory = new QTemporaryDir;
        url = u"sqlite:"_qs + directory->filePath(u"fleet.db"_qs);
        seeded = ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {4, 24, 0, Password});
        // The 3 second authentication timeout is the one the idle terminal in the authentication
        // test runs into.
        server = new ServerProcess(QStringLiteral(ORVA_GPSSERVER),
                                   {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs, u"--jt808-listen"_qs, u"127.0.0.1:0"_qs,
                                    u"--jt808-auth-timeout"_qs, u"3"_qs});
        gatewayPort = Jt808TestTerminal::gatewayPort(server->output());
    }

    // Deletes in reverse order of creation: the server first, then the directory holding its
    // database.
    static void TearDownTestSuite()
    {
        delete server;
        delete directory;
    }

    void SetUp() override
    {
        ASSERT_TRUE(seeded);
        ASSERT_NE(server->port(), 0) << server->output().toStdString();
        ASSERT_NE(gatewayPort, 0) << server->output().toStdString();
    }

    static std::unique_ptr<LineClient> seat()
    {
        auto client = std::make_unique<LineClient>(server->port());
        EXPECT_TRUE(client->logOn(u"admin"_qs, Password));
        return client;
    }

    // Connects with the phone number of the chosen edition and signs on with the vehicle's plate.
    // An empty sign-on result is recorded as a failure naming the vehicle, and the terminal is
    // still returned.
    static std::unique_ptr<Jt808TestTerminal> signedOn(int vehicle, Jt808Edition edition = Jt808Edition::V2013)
    {
        auto terminal = std::make_unique<Jt808TestTerminal>(gatewayPort, edition == Jt808Edition::V2013 ? phone2013(vehicle) : phone2019(vehicle),
                                                            edition);
        EXPECT_FALSE(terminal->signOn(plateOf(vehicle)).isEmpty()) << vehicle;
        return terminal;
    }

    static auto positionOf(int vehicle)
    {
        // The terminal number is computed once and captured, not rebuilt for every line.
        return [target = terminalOf(vehicle)](const ReceivedLine& line) {
            return line.kind == LinkKinds::PositionReport && line.fields.value(0) == target;
        };
    }

    static auto alarmOf(int vehicle)
    {
        return [target = terminalOf(vehicle)](const ReceivedLine& line) {
            // Compares only the main type, so alarms of every class match and their subtype stays
            // free to check.
            return line.kind.mainType == LinkKinds::AlarmReport.mainType && line.fields.value(0) == target;
        };
    }

    static auto lineOf(LinkKind kind, int vehicle)
    {
        return [kind, target = terminalOf(vehicle)](const ReceivedLine& line) { return line.kind == kind && line.fields.value(0) == target; };
    }

    // Binds the vehicle id to the query's single placeholder and returns the rows; storage is
    // opened anew on each call.
    static QList<QVariantList> stored(const QString& sql, int vehicle, const QList<ResultColumn>& columns)
    {
        return Storage::open(url)->query(sql, {vehicle}, columns).rows;
    }

    static QTemporaryDir* directory;
    static QString url;
    static bool seeded;
    static ServerProcess* server;
    static quint16 gatewayPort;
};

// Static members start empty; SetUpTestSuite fills them.
QTemporaryDir* Jt808GatewayTest::directory = nullptr;
QString Jt808GatewayTest::url;
bool Jt808GatewayTest::seeded = false;
ServerProcess* Jt808GatewayTest::server = nullptr;
quint16 Jt808GatewayTest::gatewayPort = 0;

// Each edition signs on and reports a fix five seconds old, which must get a Success general
// response naming Location. The seat's line must then match field for field, and the track must
// keep the latitude, mileage and state text.
TEST_F(Jt808GatewayTest, ReportsOfBothEditionsReachTheSeatExactly)
{
    auto admin = seat();
    for (const auto& [vehicle, edition] : {std::pair{2, Jt808Edition::V2013}, std::pair{5, Jt808Edition::V2019}}) {
        auto terminal = signedOn(vehicle, edition);
        // A southern latitude checks that the minus sign survives the trip to the seat and into
        // the track.
        const Jt808Location sent = fix(QDateTime::currentDateTime().addSecs(-5), -23.123456, 113.654321);
        const quint16 serial = terminal->send(Jt808Id::Location, Jt808LocationBody(sent));
        const std::optional<Jt808GeneralResponse> response = terminal->responseTo(serial);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->messageId, Jt808Id::Location);
        EXPECT_EQ(response->result, Jt808Result::Success);
        const std::optional<ReceivedLine> position = admin->waitFor(positionOf(vehicle));
        ASSERT_TRUE(position) << vehicle;
        EXPECT_EQ(position->fields,
                  (QStringList{terminalOf(vehicle), u"1"_qs, u"-23.123456"_qs, u"113.654321"_qs, u"36.5"_qs, u"90"_qs, u"正常行驶"_qs,
                               sent.localTime().toString(u"yyyy-MM-dd"_qs), sent.localTime().toString(u"HH:mm:ss"_qs), u"ACC开 定位"_qs}));
    }
    // The last row of vehicle 2's track is the fix just sent in the 2013 round.
    const QList<QVariantList> track = stored(u"SELECT Latitude, Mileages, GpsState FROM GpsTrack WHERE MobileID=?"_qs, 2,
                                             {{u"Latitude"_qs, ColumnType::Real}, {u"Mileages"_qs, ColumnType::Real}, {u"GpsState"_qs, ColumnType::Text}});
    ASSERT_FALSE(track.isEmpty());
    EXPECT_DOUBLE_EQ(track.last()[0].toDouble(), -23.123456);
    EXPECT_DOUBLE_EQ(track.last()[1].toDouble(), 1234.5);
    EXPECT_EQ(track.last()[2].toString(), u"ACC开 定位"_qs);
}

TEST_F(Jt808GatewayTest, UnknownTerminalsWrongPlatesAndWrongCodesAreRefused)
{
    struct Case {
        const char* name;
        QString phone;
        QString plate;
        quint8 result;
    };
    // One case uses a phone number with no terminal. The other uses vehicle 8's phone with vehicle
    // 9's plate. Each must be refused with its own result and no authentication code.
    for (const Case& refused : {Case{"UnknownPhone", u"013999999999"_qs, plateOf(8), Jt808Registered::NoSuchTerminal},
                                Case{"OtherPlate", phone2013(8), plateOf(9), Jt808Registered::NoSuchVehicle}}) {
        Jt808TestTerminal terminal(gatewayPort, refused.phone, Jt808Edition::V2013);
        terminal.send(Jt808Id::Registration, Jt808RegistrationBody({44, 100, u"T"_qs, u"M"_qs, u"I"_qs, 1, refused.plate}, Jt808Edition::V2013));
        const std::optional<Jt808Frame> answer = terminal.waitFor(Jt808Id::RegistrationResponse);
        ASSERT_TRUE(answer) << refused.name;
        const Jt808Read<Jt808RegistrationResponse> response = ReadJt808RegistrationResponse(answer->body);
        EXPECT_EQ(response.value.result, refused.result) << refused.name;
        EXPECT_TRUE(response.value.authenticationCode.isEmpty()) << refused.name;
    }

    Jt808TestTerminal guesser(gatewayPort, phone2013(8), Jt808Edition::V2013);
    // Authentication without registering first, using a code the server never issued, must get
    // Failure.
    const quint16 guess = guesser.send(Jt808Id::Authentication, Jt808AuthenticationBody({u"0123456789abcdef0123456789abcdef"_qs, {}, {}}, Jt808Edition::V2013));
    const std::optional<Jt808GeneralResponse> refusal = guesser.responseTo(guess);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->result, Jt808Result::Failure);
}

// A terminal that has not authenticated is heard for nothing but registration, authentication
// and heartbeats; it is closed after repeated failures or when it takes too long.
TEST_F(Jt808GatewayTest, NothingButSigningOnIsTakenBeforeAuthentication)
{
    auto admin = seat();
    Jt808TestTerminal early(gatewayPort, phone2013(11), Jt808Edition::V2013);
    // Heartbeats are answered even before authentication.
    const quint16 heartbeat = early.send(Jt808Id::Heartbeat, {});
    ASSERT_TRUE(early.responseTo(heartbeat));
    // A location report before authentication is answered with Failure.
    const quint16 report = early.send(Jt808Id::Location, Jt808LocationBody(fix(QDateTime::currentDateTime())));
    const std::optional<Jt808GeneralResponse> refused = early.responseTo(report);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, Jt808Result::Failure);
    // The seat hears the next vehicle's report, and never the refused one before it.
    auto other = signedOn(14);
    other->send(Jt808Id::Location, Jt808LocationBody(fix(QDateTime::currentDateTime())));
    // Waits for the first position report of any vehicle. It must be vehicle 14's, so the refused
    // report from vehicle 11 never reached the seat.
    const std::optional<ReceivedLine> first = admin->waitFor([](const ReceivedLine& line) { return line.kind == LinkKinds::PositionReport; });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fields.value(0), terminalOf(14));

    // Twelve more refused reports in a row must end with the server closing the connection.
    for (int i = 0; i < 12; ++i) {
        early.send(Jt808Id::Location, Jt808LocationBody(fix(QDateTime::currentDateTime())));
    }
    EXPECT_TRUE(early.waitForClose());

    // A terminal that sends nothing must be closed once the 3 second authentication timeout has
    // passed; the 8 s wait leaves a margin.
    Jt808TestTerminal idle(gatewayPort, phone2013(17), Jt808Edition::V2013);
    EXPECT_TRUE(idle.waitForClose(8000));
}

// Garbage bytes, a frame with a broken checksum and a cut-off frame start must all be dropped
// without closing the connection. An unknown message id must be answered with Unsupported, naming
// that id.
TEST_F(Jt808GatewayTest, BadFramesAreDroppedAndUnsupportedMessagesAnswered)
{
    auto terminal = signedOn(20);
    QByteArray corrupt = EncodeJt808Frame({Jt808Id::Heartbeat, Jt808Edition::V2013, 1, 0, terminal->phone(), 900}, {});
    // The byte before the closing 0x7e flag is the checksum; flipping bits in it makes the frame
    // fail its check.
    corrupt[corrupt.size() - 2] = char(corrupt[corrupt.size() - 2] ^ 0x55);
    // The trailing bytes open a frame that never finishes; the next real frame must still be read
    // and answered.
    terminal->sendRaw(u"garbage"_qs.toLatin1() + corrupt + QByteArray::fromHex("7e0002"));
    const quint16 unsupported = terminal->send(0x0900, QByteArray("\x41\x42", 2));
    const std::optional<Jt808GeneralResponse> answer = terminal->responseTo(unsupported);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->messageId, 0x0900);
    EXPECT_EQ(answer->result, Jt808Result::Unsupported);
    const quint16 heartbeat = terminal->send(Jt808Id::Heartbeat, {});
    ASSERT_TRUE(terminal->responseTo(heartbeat));
}

TEST_F(Jt808GatewayTest, MessagesInPackagesAreJoined)
{
    auto admin = seat();
    auto terminal = signedOn(23, Jt808Edition::V2019);
    const Jt808Location sent = fix(QDateTime::currentDateTime(), 22.5, 114.25);
    const QByteArray body = Jt808LocationBody(sent);
    // The location body is split after 10 bytes into package 1 of 2 and package 2 of 2. The answer
    // comes for the last package, once the body is joined.
    terminal->send(Jt808Id::Location, body.first(10), 2, 1);
    const quint16 last = terminal->send(Jt808Id::Location, body.sliced(10), 2, 2);
    const std::optional<Jt808GeneralResponse> response = terminal->responseTo(last);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->result, Jt808Result::Success);
    const std::optional<ReceivedLine> position = admin->waitFor(positionOf(23));
    ASSERT_TRUE(position);
    EXPECT_EQ(position->fields.value(2), u"22.500000"_qs);
    EXPECT_EQ(position->fields.value(3), u"114.250000"_qs);
}

// Fixes gathered in a coverage gap go to the track in time order; seats are not sent them, and
// the vehicle's last position stays its newest fix.
TEST_F(Jt808GatewayTest, BlindAreaFixesAreStoredButNotSentAsLive)
{
    auto admin = seat();
    auto terminal = signedOn(8);
    const QDateTime now = second(QDateTime::currentDateTime());
    terminal->send(Jt808Id::Location, Jt808LocationBody(fix(now, 23.3)));
    ASSERT_TRUE(admin->waitFor(positionOf(8)));
    // Two blind-area fixes, one and two minutes older than the live one, are sent newest first;
    // the track must still order them by time.
    const quint16 serial = terminal->send(
        Jt808Id::LocationBatch, Jt808LocationBatchBody({Jt808LocationBatch::BlindArea, {fix(now.addSecs(-60), 23.2), fix(now.addSecs(-120), 23.1)}}));
    ASSERT_TRUE(terminal->responseTo(serial));
    terminal->send(Jt808Id::Location, Jt808LocationBody(fix(now.addSecs(1), 23.4)));
    // The next line for vehicle 8 must be the newer live fix at 23.4, so neither batch fix was
    // sent to the seat as live.
    const std::optional<ReceivedLine> next = admin->waitFor(positionOf(8));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->fields.value(2), u"23.400000"_qs);

    // Polls for up to 5 s until four rows exist: two live fixes and two from the batch.
    const auto hasFour = [&] {
        return stored(u"SELECT GpsTime FROM GpsTrack WHERE MobileID=?"_qs, 8, {{u"GpsTime"_qs, ColumnType::DateTime}}).size() >= 4;
    };
    const QDeadlineTimer deadline(5000);
    while (!hasFour() && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    const QList<QVariantList> track = stored(u"SELECT Latitude FROM GpsTrack WHERE MobileID=? ORDER BY GpsTime"_qs, 8,
                                             {{u"Latitude"_qs, ColumnType::Real}});
    // Ordered by time, the oldest row is 23.1 from the batch and the newest is the live 23.4.
    ASSERT_EQ(track.size(), 4);
    EXPECT_DOUBLE_EQ(track[0][0].toDouble(), 23.1);
    EXPECT_DOUBLE_EQ(track[3][0].toDouble(), 23.4);
    const QList<QVariantList> last = stored(u"SELECT Latitude FROM LastGpsLog WHERE MobileID=?"_qs, 8, {{u"Latitude"_qs, ColumnType::Real}});
    ASSERT_EQ(last.size(), 1);
    EXPECT_DOUBLE_EQ(last[0][0].toDouble(), 23.4);
}

// An alarm bit that comes on raises one alarm; one that stays on does not repeat.
TEST_F(Jt808GatewayTest, AlarmBitsTurningOnRaiseOneAlarmEach)
{
    auto admin = seat();
    auto terminal = signedOn(11);
    const QDateTime now = second(QDateTime::currentDateTime());
    const quint32 overspeed = Jt808Alarm::Overspeed;
    const quint32 antenna = Jt808Alarm::AntennaOpen;
    // Fixes one second apart: overspeed comes on at 0, stays on at 1, the antenna bit joins at 2,
    // all bits clear at 3, and overspeed returns at 4. So alarms are expected only at seconds 0, 2
    // and 4.
    const quint32 steps[] = {overspeed, overspeed, overspeed | antenna, 0, overspeed};
    for (int i = 0; i < int(std::size(steps)); ++i) {
        terminal->send(Jt808Id::Location, Jt808LocationBody(fix(now.addSecs(i), 23.1, 113.2, steps[i])));
    }
    // A plain fix at a new latitude is the marker that ends the wait below.
    terminal->send(Jt808Id::Location, Jt808LocationBody(fix(now.addSecs(10), 23.9)));
    QStringList alarms;
    admin->waitFor([&](const ReceivedLine& line) {
        if (alarmOf(11)(line)) {
            // Records each alarm's class, name from field 10 and time from field 7; the wait
            // returns only on the marker fix.
            alarms << QString::number(line.kind.subType) + u' ' + line.fields.value(10) + u' ' + line.fields.value(7);
        }
        return positionOf(11)(line) && line.fields.value(2) == u"23.900000"_qs;
    });
    // Overspeed comes in class 2 and the antenna in class 1, each stamped with the time of the fix
    // that turned its bit on.
    EXPECT_EQ(alarms, (QStringList{u"2 超速行驶中 "_qs + now.toString(u"HH:mm:ss"_qs), u"1 GNSS天线开路 "_qs + now.addSecs(2).toString(u"HH:mm:ss"_qs),
                                   u"2 超速行驶中 "_qs + now.addSecs(4).toString(u"HH:mm:ss"_qs)}));
}

TEST_F(Jt808GatewayTest, SeatsCommandsReachTheTerminalAndItsAnswersTheSeat)
{
    auto admin = seat();
    auto terminal = signedOn(2);
    const QString text = u"请到3号门装货"_qs;
    // The command line carries a code, flags and a GBK-then-base64 text; the terminal must read
    // flags 9 and the same text.
    admin->send(LinkKinds::TerminalCommand, terminalOf(2), u"10,9,"_qs + QString::fromLatin1(Base64::encode(Gbk::encode(text))));
    const std::optional<Jt808Frame> message = terminal->waitFor(Jt808Id::TextMessage);
    ASSERT_TRUE(message);
    const Jt808Read<Jt808Text> read = ReadJt808Text(message->body, Jt808Edition::V2013);
    EXPECT_EQ(read.value.flags, 9);
    EXPECT_EQ(read.value.text, text);
    // Before the terminal answers, the seat gets two command results: first 0, then 6.
    for (const char* result : {"0", "6"}) {
        const std::optional<ReceivedLine> progress = admin->waitFor(lineOf(LinkKinds::CommandResult, 2));
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->fields.value(1), QString::fromLatin1(result));
    }
    // The terminal's Success answer comes back to the seat as a control reply naming the message
    // kind.
    terminal->answer(*message, Jt808Result::Success);
    const std::optional<ReceivedLine> reply = admin->waitFor(lineOf(LinkKinds::ControlReply, 2));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->fields, (QStringList{terminalOf(2), u"2"_qs, u"终端已收到"_qs, u"调度信息"_qs}));

    // This command makes the gateway send a location query. The answer carries the query's serial
    // and gives both a position report and a control reply.
    admin->send(LinkKinds::TerminalCommand, terminalOf(2), u"0,0"_qs);
    const std::optional<Jt808Frame> query = terminal->waitFor(Jt808Id::LocationQuery);
    ASSERT_TRUE(query);
    terminal->send(Jt808Id::LocationAnswer, Jt808LocationAnswerBody({query->header.serial, fix(QDateTime::currentDateTime(), 24.5)}));
    const std::optional<ReceivedLine> called = admin->waitFor(positionOf(2));
    ASSERT_TRUE(called);
    EXPECT_EQ(called->fields.value(2), u"24.500000"_qs);
    const std::optional<ReceivedLine> done = admin->waitFor(lineOf(LinkKinds::ControlReply, 2));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->fields.value(3), u"位置查询"_qs);

    admin->send(LinkKinds::TerminalCommand, terminalOf(2), u"45,120"_qs);
    const std::optional<Jt808Frame> parameters = terminal->waitFor(Jt808Id::SetParameters);
    ASSERT_TRUE(parameters);
    // An Unsupported answer to SetParameters becomes command result 7, with text naming the
    // setting and the refusal.
    terminal->answer(*parameters, Jt808Result::Unsupported);
    const std::optional<ReceivedLine> failed = admin->waitFor([](const ReceivedLine& line) {
        return line.kind == LinkKinds::CommandResult && line.fields.value(1) == u"7"_qs;
    });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->fields.value(2), u"回传间隔:终端不支持此指令"_qs);

    // This command line is answered at the seat with result 1.
    admin->send(LinkKinds::TerminalCommand, terminalOf(2), u"7,0"_qs);
    const std::optional<ReceivedLine> unreadable = admin->waitFor(lineOf(LinkKinds::CommandResult, 2));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->fields.value(1), u"1"_qs);
}

// Completing the handling of an emergency alarm sends the terminal an alarm confirmation, carrying
// the emergency bit and alarm serial 0.
TEST_F(Jt808GatewayTest, HandlingAnEmergencyConfirmsItAtTheTerminal)
{
    auto admin = seat();
    auto terminal = signedOn(14, Jt808Edition::V2019);
    terminal->send(Jt808Id::Location, Jt808LocationBody(fix(QDateTime::currentDateTime().addSecs(30), 23.1, 113.2, Jt808Alarm::Emergency)));
    const std::optional<ReceivedLine> alarm = admin->waitFor(alarmOf(14));
    ASSERT_TRUE(alarm);
    EXPECT_EQ(alarm->fields.value(9), u"紧急报警(SOS)"_qs);
    admin->send(LinkKinds::AlarmCompletion, terminalOf(14), u"1,0"_qs);
    const std::optional<Jt808Frame> confirmation = terminal->waitFor(Jt808Id::AlarmConfirmation);
    ASSERT_TRUE(confirmation);
    const Jt808Read<Jt808AlarmConfirmation> read = ReadJt808AlarmConfirmation(confirmation->body);
    EXPECT_EQ(read.value.alarmSerial, 0);
    EXPECT_EQ(read.value.alarmTypes, Jt808Alarm::Emergency);
}

// A second sign-on of vehicle 17, in the other edition, must make the server close the first
// connection while the second keeps working.
TEST_F(Jt808GatewayTest, ASecondConnectionOfTheTerminalReplacesTheFirst)
{
    auto first = signedOn(17);
    auto second = signedOn(17, Jt808Edition::V2019);
    EXPECT_TRUE(first->waitForClose());
    const quint16 heartbeat = second->send(Jt808Id::Heartbeat, {});
    ASSERT_TRUE(second->responseTo(heartbeat));
}

} // namespace

namespace {

// The simulator's JT/T 808 vehicles report through the gateway over their own connections: their
// alarms come as flag bits, a coverage gap reaches the track but not the seats, and a command
// is answered by the simulated terminal.
TEST(Jt808SimulatedTerminals, ReportRaiseAlarmsAndAnswerThroughTheGateway)
{
    // Uses its own temporary database and server, apart from the suite's, and runs the simulator
    // at one-second intervals with JT/T 808 vehicles on the gateway.
    QTemporaryDir directory;
    const QString url = u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs);
    ASSERT_TRUE(ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {2, 9, 0, Password}));
    ServerProcess server(QStringLiteral(ORVA_GPSSERVER),
                         {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs, u"--simulate"_qs, u"--interval"_qs, u"1"_qs,
                          u"--alarm-rate"_qs, u"3"_qs, u"--jt808-listen"_qs, u"127.0.0.1:0"_qs, u"--simulate-jt808"_qs, u"3"_qs});
    ASSERT_NE(server.port(), 0) << server.output().toStdString();
    LineClient admin(server.port());
    ASSERT_TRUE(admin.logOn(u"admin"_qs, Password));

    // Vehicles 2, 5 and 8 are the JT/T 808 ones; their alarms carry the gateway's names.
    const QStringList jt808 = {terminalOf(2), terminalOf(5), terminalOf(8)};
    QMap<QString, int> positions;
    QList<ReceivedLine> alarms;
    // Counts position reports per JT/T 808 terminal and collects their alarms. The wait ends once
    // all three have reported, vehicle 2 at least three times, and an alarm has come, or after 20
    // s.
    const bool heard = admin.waitFor([&](const ReceivedLine& line) {
        if (line.kind == LinkKinds::PositionReport && jt808.contains(line.fields.value(0))) {
            ++positions[line.fields.value(0)];
        } else if (line.kind.mainType == LinkKinds::AlarmReport.mainType && jt808.contains(line.fields.value(0))) {
            alarms << line;
        }
        return positions.size() == 3 && positions.value(terminalOf(2)) >= 3 && !alarms.isEmpty();
    }, 20000).has_value();
    ASSERT_TRUE(heard) << positions.size() << ' ' << alarms.size() << server.output().toStdString();
    // Each is the bit of one of the simulator's kinds, of that kind's class.
    for (const ReceivedLine& alarm : alarms) {
        const QString name = alarm.fields.value(9);
        // Field 9 holds the alarm's name; each simulator kind's bit index looks up its name in
        // Jt808AlarmKinds.
        EXPECT_TRUE(std::any_of(SimAlarmKinds().begin(), SimAlarmKinds().end(), [&](const SimAlarmKind& kind) {
            return name == QString::fromUtf16(Jt808AlarmKinds()[kind.jt808Bit].name) && alarm.kind.subType == kind.alarmClass;
        })) << alarm.kind.subType << ' ' << name.toStdString();
    }
    // The log must show vehicle 2 registering with a 2013 phone number, and vehicle 5
    // authenticating with a 2019 number and its plate.
    EXPECT_TRUE(server.output().contains(u"JT/T 808 terminal 013800000002 registered"_qs)) << server.output().toStdString();
    EXPECT_TRUE(server.output().contains(u"JT/T 808 terminal 00000000013800000005 (粤A00005) authenticated"_qs));

    // Vehicle 5's simulated terminal must answer this command, and its reply reaches the seat as a
    // two-second interval.
    admin.send(LinkKinds::TerminalCommand, terminalOf(5), u"45,2"_qs);
    const std::optional<ReceivedLine> answer = admin.waitFor(
        [&](const ReceivedLine& line) { return line.kind == LinkKinds::ControlReply && line.fields.value(0) == terminalOf(5); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->fields.value(2), u"间隔2秒"_qs);

    // Three live reports, then four in the gap, uploaded together after it.
    const auto stored = [&] {
        return Storage::open(url)
            ->query(u"SELECT COUNT(*) AS n FROM GpsTrack WHERE MobileID=2"_qs, {}, {{u"n"_qs, ColumnType::Integer}})
            .rows.value(0)
            .value(0)
            .toInt();
    };
    // live starts from the reports already counted and grows with each later report of vehicle 2.
    // The wait ends once the track holds at least four rows more than that count.
    int live = positions.value(terminalOf(2));
    admin.waitFor([&](const ReceivedLine& line) {
        live += line.kind == LinkKinds::PositionReport && line.fields.value(0) == terminalOf(2) ? 1 : 0;
        return stored() >= live + 4;
    }, 20000);
    EXPECT_GE(stored(), live + 4);
}

} // namespace
