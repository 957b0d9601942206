/*
 * Runs the built history program end to end against a seeded server and checks what it sends to
 * the listening window, the XML rows it writes and its log. One server and one copied program are
 * shared by the suite's tests, with session tokens of two users signed in once. Each run gets a
 * fresh window number and base name from HistoryProgram::arguments, and each test uses its own
 * sequence numbers so the messages of different runs cannot be confused. The last test starts a
 * server of its own with a longer track and runs two queries at once.
 */
#include "historyfleet.h"
#include "historyprogram.h"

#include <QFile>
#include <QSet>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <numeric>

namespace {

using Row = HistoryProgram::Row;

// The layout of GpsTime and RecvTime in result rows, used both to build expected texts and to turn
// a row's time back into seconds from SpanStart.
const QString CompactTime = u"yyyyMMdd'T'HH:mm:ss"_qs;

QString compact(const QDateTime& time)
{
    return time.toString(CompactTime);
}

// Each test asks with its own sequence number, which must come back in every message.
class GetGpsDataTest : public testing::Test {
protected:
    // Runs once for the suite; a failed start leaves fleet null and the tokens empty, which SetUp
    // then reports in every test instead of crashing here.
    static void SetUpTestSuite()
    {
        fleet = HistoryFleet::start();
        program = std::make_unique<HistoryProgram>();
        if (fleet) {
            admin = fleet->signIn(u"admin"_qs);
            dispatcher = fleet->signIn(u"dispatcher"_qs);
        }
    }
    static void TearDownTestSuite()
    {
        program.reset();
        fleet.reset();
    }
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, so no test dereferences a null
        // fleet or sends an empty token.
        ASSERT_NE(fleet, nullptr) << "the seeded appserver did not start";
        ASSERT_FALSE(admin.isEmpty());
        ASSERT_FALSE(dispatcher.isEmpty());
    }

    // The span of the fleet's records, from its first second to its last.
    static QStringList arguments(int kind, int vehicle, qint64 sequence, quint16 port = fleet->port())
    {
        // With SpanSeconds 300 the last moment asked is SpanStart plus 299 seconds, and the
        // program takes both ends as included, so exactly the 300 fixes of the span match while
        // the stored fixes at seconds -1 and 300 do not.
        return HistoryProgram::arguments(port, kind, HistoryFleet::SpanStart,
                                         HistoryFleet::SpanStart.addSecs(HistoryFleet::SpanSeconds - 1), vehicle, sequence);
    }

    // Started, connected, fetched, transfer started, progress rising to 100, transfer done.
    static void expectNormalRun(const HistoryProgram::Outcome& outcome, qint64 sequence)
    {
        EXPECT_EQ(outcome.exitCode, 0);
        // Status lines read as 2024, the sequence and a stage; progress lines as 1124, the
        // sequence and a percentage. Both prefixes end with a space so that sequence 17 cannot
        // match a line of sequence 170.
        const QString status = u"2024 %1 "_qs.arg(sequence);
        const QString progress = u"1124 %1 "_qs.arg(sequence);
        // Six lines at least means stages 1 to 4, at least one progress line, and the closing
        // stage 5; on failure the joined list shows what did come.
        ASSERT_GE(outcome.messages.size(), 6) << outcome.messages.join(u'|').toStdString();
        EXPECT_EQ(outcome.messages.mid(0, 4), (QStringList{status + u'1', status + u'2', status + u'3', status + u'4'}));
        EXPECT_EQ(outcome.messages.last(), status + u'5');
        int position = -1;
        // The lines between the fourth and the last, e.g. indexes 4 to 6 of 8 messages, must all
        // be progress lines with strictly rising percentages.
        for (const QString& line : outcome.messages.mid(4, outcome.messages.size() - 5)) {
            ASSERT_TRUE(line.startsWith(progress)) << line.toStdString();
            const int next = line.mid(progress.size()).toInt();
            EXPECT_GT(next, position) << line.toStdString();
            position = next;
        }
        // The last percentage must be 100, so a transfer reported done before it finished fails
        // here.
        EXPECT_EQ(position, 100);
    }

    static QList<Row> rowsOf(const HistoryProgram::Outcome& outcome)
    {
        QFile file(outcome.resultPath);
        // The file is opened once more only to check that its first line is the XML declaration
        // with UTF-8; the program's log is printed when the result is missing.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << outcome.log.toStdString();
        EXPECT_TRUE(file.readLine().startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
        QString error;
        const QList<Row> rows = HistoryProgram::readRows(outcome.resultPath, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    }

    // Static inline members outlive single tests, which is what lets SetUpTestSuite fill them once
    // for all tests.
    static inline std::unique_ptr<HistoryFleet> fleet;
    static inline std::unique_ptr<HistoryProgram> program;
    static inline QByteArray admin;
    static inline QByteArray dispatcher;
};

TEST_F(GetGpsDataTest, ExactTrackHoldsEveryFixOfTheSpanInTimeOrder)
{
    // Kind 0 asks for the exact track; sequence 17 must then appear in every message.
    const HistoryProgram::Outcome outcome = program->run(arguments(0, HistoryFleet::InScope, 17), admin);
    expectNormalRun(outcome, 17);
    const QList<Row> rows = rowsOf(outcome);
    // storeRecords wrote the fixes from the last second back, so each row's index matching its
    // second shows the program sorted by time rather than taking storage order.
    ASSERT_EQ(rows.size(), HistoryFleet::SpanSeconds);
    EXPECT_EQ(rows.first()[u"GpsTime"_qs], u"20250310T08:00:00"_qs);
    EXPECT_EQ(rows.last()[u"GpsTime"_qs], u"20250310T08:04:59"_qs);
    for (int second = 0; second < HistoryFleet::SpanSeconds; ++second) {
        SCOPED_TRACE(second);
        const HistoryFleet::Fix fix = HistoryFleet::fixAt(second);
        const Row& row = rows[second];
        EXPECT_EQ(row[u"MobileID"_qs], u"2"_qs);
        EXPECT_EQ(row[u"CarCode"_qs], u"粤A00002"_qs);
        EXPECT_EQ(row[u"GpsTime"_qs], compact(fix.gpsTime));
        EXPECT_EQ(row[u"RecvTime"_qs], compact(fix.recvTime));
        EXPECT_DOUBLE_EQ(row[u"Longitude"_qs].toDouble(), fix.longitude);
        EXPECT_DOUBLE_EQ(row[u"Latitude"_qs].toDouble(), fix.latitude);
        EXPECT_DOUBLE_EQ(row[u"Speed"_qs].toDouble(), fix.speed);
        EXPECT_DOUBLE_EQ(row[u"Head"_qs].toDouble(), fix.head);
        EXPECT_EQ(row[u"GpsState"_qs], fix.state);
        EXPECT_EQ(row[u"UserStatu"_qs], u"行驶"_qs);
        EXPECT_DOUBLE_EQ(row[u"Mileages"_qs].toDouble(), fix.mileage);
        EXPECT_EQ(row[u"OilCapacity"_qs], u"40.5"_qs);
        EXPECT_EQ(row[u"Temperature"_qs], u"26"_qs);
        EXPECT_EQ(row[u"Flag"_qs], u"0"_qs);
        // GpsId is not among the columns storeRecords writes, so its value is unknown here and
        // only its sign is checked.
        EXPECT_GT(row[u"GpsId"_qs].toLongLong(), 0);
        // fixAt marks every seventh second invalid, starting with second 0, which gives the FALSE
        // rows.
        EXPECT_EQ(row[u"GpsValid"_qs], fix.valid ? u"TRUE"_qs : u"FALSE"_qs);
    }
    // The log counts the rows read, 300 for the span, and must never carry the session token.
    EXPECT_TRUE(outcome.log.contains(u"fetched 300 records"_qs)) << outcome.log.toStdString();
    EXPECT_FALSE(outcome.log.contains(QString::fromLatin1(admin)));
}

TEST_F(GetGpsDataTest, ThinnedTracksKeepAFixPerSpacingEachStateChangeAndBothEnds)
{
    const struct {
        int kind;
        int spacingSeconds;
    } cases[] = {{1, 10}, {2, 60}};
    for (const auto& [kind, spacing] : cases) {
        SCOPED_TRACE(kind);
        const HistoryProgram::Outcome outcome = program->run(arguments(kind, HistoryFleet::InScope, 100 + kind), admin);
        expectNormalRun(outcome, 100 + kind);
        QList<int> kept;
        for (const Row& row : rowsOf(outcome)) {
            // Each row's GpsTime turned back into its second from SpanStart; its state must still
            // be that fix's own, so thinning keeps whole fixes rather than merging them.
            kept << int(HistoryFleet::SpanStart.secsTo(QDateTime::fromString(row[u"GpsTime"_qs], CompactTime)));
            EXPECT_EQ(row[u"GpsState"_qs], HistoryFleet::fixAt(kept.last()).state);
        }
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
        // The first and last second of the span are kept whatever the spacing.
        EXPECT_EQ(kept.first(), 0);
        EXPECT_EQ(kept.last(), HistoryFleet::SpanSeconds - 1);
        // Between the ends a fix is kept exactly when it is due: the spacing has passed since
        // the last kept fix, or its state differs from that one's.
        const QSet<int> keptSet(kept.begin(), kept.end());
        int lastKept = 0;
        // For kind 2 this gives kept seconds 0, 60, 120, 123 (state changes), 125 (state changes
        // back; 124 matches 123), 185, 245, then 299 as the end: 8 in all. Seconds 0 and 299 are
        // checked above, so the loop covers 1 to 298.
        for (int second = 1; second < HistoryFleet::SpanSeconds - 1; ++second) {
            const bool due = second - lastKept >= spacing
                || HistoryFleet::fixAt(second).state != HistoryFleet::fixAt(lastKept).state;
            EXPECT_EQ(keptSet.contains(second), due) << second;
            // The rule is checked against the program's own kept set, so one wrong keep shows up
            // once instead of shifting every later check.
            if (keptSet.contains(second)) {
                lastKept = second;
            }
        }
        // Both borders of the other state must be kept: its first second and the first second
        // after it.
        EXPECT_TRUE(keptSet.contains(HistoryFleet::OtherStateFrom));
        EXPECT_TRUE(keptSet.contains(HistoryFleet::OtherStateTo + 1));
        // The log's kept count must equal the number of rows written.
        EXPECT_TRUE(outcome.log.contains(u"fetched 300 records, %1 kept"_qs.arg(kept.size()))) << outcome.log.toStdString();
    }
}

TEST_F(GetGpsDataTest, OperationsAndAlarmsCarryTheirTypeAndContent)
{
    struct Record {
        int second;
        QString type;
        QString content;
    };
    // Kind 3 lists operations and kind 4 alarms, in time order. The stored operations are out of
    // order with one past the span, and one alarm lies before it, so only the four and two listed
    // may come back, sorted. The expected type and content are not the stored fields as they
    // stand; the program derives them from each operation's type number, content and scribe.
    const struct {
        int kind;
        QList<Record> records;
    } cases[] = {
        {3,
         {{10, u"指令"_qs, u"点名"_qs},
          {20, u"操作记录"_qs, u"已通知司机"_qs},
          {30, u"报警处理"_qs, u"admin已接警处理"_qs},
          {40, u"车主留言"_qs, u"请回电 \"王\" <急>"_qs}}},
        {4, {{50, u"超速报警"_qs, u"超速行驶中"_qs}, {60, u"紧急报警(SOS)：3次"_qs, u"驾驶员按下紧急按钮"_qs}}},
    };
    // The plate is read from the vehicle list, which is what CarCode must show in these rows.
    const QString plate = fleet->plate(HistoryFleet::InScope);
    ASSERT_FALSE(plate.isEmpty());
    for (const auto& [kind, records] : cases) {
        SCOPED_TRACE(kind);
        const HistoryProgram::Outcome outcome = program->run(arguments(kind, HistoryFleet::InScope, 200 + kind), admin);
        expectNormalRun(outcome, 200 + kind);
        const QList<Row> rows = rowsOf(outcome);
        ASSERT_EQ(rows.size(), records.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            const QDateTime time = HistoryFleet::SpanStart.addSecs(records[i].second);
            EXPECT_EQ(row[u"GpsTime"_qs], compact(time));
            EXPECT_EQ(row[u"GpsState"_qs], records[i].type);
            EXPECT_EQ(row[u"UserStatu"_qs], records[i].content);
            EXPECT_EQ(row[u"MobileID"_qs], u"2"_qs);
            EXPECT_EQ(row[u"CarCode"_qs], plate);
            EXPECT_GT(row[u"GpsId"_qs].toLongLong(), 0);
            // Operations carry no position: RecvTime repeats the log time and no Longitude
            // attribute is written at all.
            if (kind == 3) {
                EXPECT_EQ(row[u"RecvTime"_qs], row[u"GpsTime"_qs]);
                EXPECT_FALSE(row.contains(u"Longitude"_qs));
                continue;
            }
            // The expected position comes from the stored alarm with the same second, since
            // alarms() lists them out of order.
            const auto alarm = std::find_if(HistoryFleet::alarms().begin(), HistoryFleet::alarms().end(),
                                            [&](const HistoryFleet::Alarm& stored) { return stored.second == records[i].second; });
            ASSERT_NE(alarm, HistoryFleet::alarms().end());
            // storeRecords gives each alarm a receive time one second after it.
            EXPECT_EQ(row[u"RecvTime"_qs], compact(time.addSecs(1)));
            EXPECT_DOUBLE_EQ(row[u"Longitude"_qs].toDouble(), alarm->longitude);
            EXPECT_DOUBLE_EQ(row[u"Latitude"_qs].toDouble(), alarm->latitude);
            EXPECT_DOUBLE_EQ(row[u"Speed"_qs].toDouble(), alarm->speed);
            EXPECT_DOUBLE_EQ(row[u"Head"_qs].toDouble(), alarm->head);
            EXPECT_EQ(row[u"GpsValid"_qs], u"TRUE"_qs);
        }
    }
}

TEST_F(GetGpsDataTest, AVehicleOutsideTheUsersScopeHasNoRows)
{
    // The dispatcher's scope leaves out vehicle OutOfScope; the run still completes normally but
    // writes a result with no rows.
    const HistoryProgram::Outcome outside = program->run(arguments(0, HistoryFleet::OutOfScope, 7), dispatcher);
    expectNormalRun(outside, 7);
    EXPECT_TRUE(rowsOf(outside).isEmpty());
    // The same user sees its own vehicle, and a user whose scope holds it the other one.
    EXPECT_EQ(rowsOf(program->run(arguments(0, HistoryFleet::InScope, 8), dispatcher)).size(), HistoryFleet::SpanSeconds);
    // admin sees the three fixes stored for OutOfScope, at seconds 0, 100 and 200.
    EXPECT_EQ(rowsOf(program->run(arguments(0, HistoryFleet::OutOfScope, 9), admin)).size(), 3);
}

TEST_F(GetGpsDataTest, AServerThatIsDownOrRefusesTheSessionFailsTheQueryWithoutResult)
{
    // A port that was just bound and released, so nothing listens on it, rather than a fixed port
    // assumed free.
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = gone.serverPort();
    gone.close();
    // Three ways for the session to fail: no server at all, a token of the right form that the
    // server never issued, and no token.
    const struct {
        const char* name;
        quint16 port;
        QByteArray token;
    } cases[] = {
        {"server down", closedPort, admin},
        {"unknown session", fleet->port(), "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"},
        {"no session", fleet->port(), {}},
    };
    for (const auto& [name, port, token] : cases) {
        SCOPED_TRACE(name);
        const HistoryProgram::Outcome outcome = program->run(arguments(0, HistoryFleet::InScope, 21, port), token);
        // Exit code 1, and the window hears stage 1 and then stage 0; no result file is left, and
        // the log says why.
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.messages, (QStringList{u"2024 21 1"_qs, u"2024 21 0"_qs}));
        EXPECT_FALSE(QFile::exists(outcome.resultPath));
        EXPECT_TRUE(outcome.log.contains(u"failed: "_qs)) << outcome.log.toStdString();
        // An empty token is skipped, since an empty text is contained in any log.
        EXPECT_TRUE(token.isEmpty() || !outcome.log.contains(QString::fromLatin1(token)));
    }
}

TEST_F(GetGpsDataTest, MalformedCommandLinesAreRefusedAndTheWindowToldWhenItCanBe)
{
    // position -1: the last argument left out.
    const struct {
        const char* name;
        int position;
        QString value;
        QStringList messages;
    } cases[] = {
        {"an argument missing", -1, {}, {u"2024 31 0"_qs}},
        {"no port", 1, u"port"_qs, {u"2024 31 0"_qs}},
        {"not getgps", 2, u"getpos"_qs, {u"2024 31 0"_qs}},
        {"unknown query type", 3, u"5"_qs, {u"2024 31 0"_qs}},
        {"no date", 4, u"2025-13-10"_qs, {u"2024 31 0"_qs}},
        {"no time", 7, u"25:00:00"_qs, {u"2024 31 0"_qs}},
        {"no vehicle", 8, u"x2"_qs, {u"2024 31 0"_qs}},
        {"no sequence", 10, u"five"_qs, {u"2024 0 0"_qs}},
        {"a base name leaving History", 11, u"../escaped"_qs, {u"2024 31 0"_qs}},
        {"no window number", 9, u"window"_qs, {}},
    };
    // Each case spoils one argument of a valid command line and must give exit code 2 and no
    // result. The window hears stage 0 with sequence 31 when window and sequence both read, stage
    // 0 with sequence 0 when only the sequence fails, and nothing when the window number fails,
    // since there is no window to address. The base name ../escaped is refused so nothing is
    // written outside History.
    for (const auto& [name, position, value, messages] : cases) {
        SCOPED_TRACE(name);
        QStringList malformed = arguments(0, HistoryFleet::InScope, 31);
        if (position < 0) {
            malformed.removeLast();
        } else {
            // Positions follow HistoryProgram::arguments: 1 port, 2 command, 3 kind, 4 first date,
            // 7 last time, 8 vehicle, 9 window, 10 sequence, 11 base name.
            malformed[position] = value;
        }
        const HistoryProgram::Outcome outcome = program->run(malformed, admin);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.messages, messages);
        EXPECT_FALSE(QFile::exists(outcome.resultPath));
    }
}

TEST_F(GetGpsDataTest, WithoutAListeningWindowTheResultStillComes)
{
    // Passing false leaves the window socket unopened; the program must still write the whole
    // result and note in its log that no window listens.
    const HistoryProgram::Outcome outcome = program->run(arguments(0, HistoryFleet::InScope, 41), admin, false);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_EQ(rowsOf(outcome).size(), HistoryFleet::SpanSeconds);
    EXPECT_TRUE(outcome.log.contains(u"no window listens"_qs)) << outcome.log.toStdString();
}

// A track over several pages, on a server that lets each user read one history page at a time:
// two queries of one user at once both come whole, the thinned one thinned across the pages
// as if it were one.
TEST(GetGpsDataPages, TwoQueriesOfOneUserAtOnceComeWholeAcrossPages)
{
    // 12000 seconds of track, far beyond the 300 of the shared fleet, so the query spans several
    // pages; the extra server argument limits each user to one history page at a time.
    constexpr int Seconds = 12000;
    const std::unique_ptr<HistoryFleet> fleet = HistoryFleet::start({}, Seconds, {u"--history-per-user"_qs, u"1"_qs});
    ASSERT_NE(fleet, nullptr);
    const QByteArray token = fleet->signIn(u"admin"_qs);
    const HistoryProgram program;
    const QDateTime last = HistoryFleet::SpanStart.addSecs(Seconds - 1);
    // Both command lines are built here on the main thread before the other thread starts, so the
    // numbering behind nextWindow and nextBaseName is used from one thread only.
    const QStringList exact = HistoryProgram::arguments(fleet->port(), 0, HistoryFleet::SpanStart, last, HistoryFleet::InScope, 51);
    const QStringList coarse = HistoryProgram::arguments(fleet->port(), 2, HistoryFleet::SpanStart, last, HistoryFleet::InScope, 52);
    HistoryProgram::Outcome exactOutcome;
    HistoryProgram::Outcome coarseOutcome;
    // The coarse run goes on a second thread while this one runs the exact query with the same
    // token, so both queries of one user are open at once under the one-page limit.
    const std::unique_ptr<QThread> other(QThread::create([&] { coarseOutcome = program.run(coarse, token); }));
    other->start();
    exactOutcome = program.run(exact, token);
    other->wait();

    auto seconds = [](const HistoryProgram::Outcome& outcome) {
        EXPECT_EQ(outcome.exitCode, 0) << outcome.log.toStdString();
        QString error;
        QList<int> read;
        for (const Row& row : HistoryProgram::readRows(outcome.resultPath, &error)) {
            read << int(HistoryFleet::SpanStart.secsTo(QDateTime::fromString(row[u"GpsTime"_qs], CompactTime)));
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return read;
    };
    // The exact query must return every second from 0 to 11999, in order.
    QList<int> every(Seconds);
    std::iota(every.begin(), every.end(), 0);
    EXPECT_EQ(seconds(exactOutcome), every);
    // The same rule as the shared-fleet thinning test, 60 seconds spacing, applied over the whole
    // track: a page border must neither restart the spacing nor drop a state change.
    QList<int> thinned = {0};
    for (int second = 1; second < Seconds - 1; ++second) {
        if (second - thinned.last() >= 60 || HistoryFleet::fixAt(second).state != HistoryFleet::fixAt(thinned.last()).state) {
            thinned << second;
        }
    }
    thinned << Seconds - 1;
    EXPECT_EQ(seconds(coarseOutcome), thinned);
    // The log must count all 12000 records read and exactly the thinned rows kept.
    EXPECT_TRUE(coarseOutcome.log.contains(u"fetched %1 records, %2 kept"_qs.arg(Seconds).arg(thinned.size())))
        << coarseOutcome.log.toStdString();
}

} // namespace
