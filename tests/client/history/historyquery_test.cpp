/*
 * Tests the history query chain: HistoryStatusLog stamps lines from a ManualClock, HistoryMessages
 * parses lines from a local socket into status and progress signals, TRunDos runs a list of
 * programs one after another, and HistoryQuery ties them together. The HistoryQuery fixture writes
 * a shell script at query.programPath() that saves its arguments and session variable beside
 * itself and leaves a History result named by its twelfth argument; each test starts a query and
 * pumps events until the caption turns back to QueryCaption. The last test checks the plate search
 * on Registries.
 */
#include "carinfo.h"
#include "historychannel.h"
#include "historymessages.h"
#include "historyquery.h"
#include "historystatuslog.h"
#include "historytablemodel.h"
#include "manualclock.h"
#include "pumpuntil.h"
#include "registries.h"
#include "scriptedprompter.h"
#include "sysconfig.h"
#include "textutil.h"
#include "trundos.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(HistoryStatusLog, LinesCarryTheirTimeAndTheGapToTheLineBefore)
{
    // The clock moves only when set, so the gaps and totals below are exact.
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(8, 15, 0, 7)));
    HistoryStatusLog log(clock);
    log.write(u"查询任务开始"_qs);
    // 1250 ms after 08:15:00.007 is 08:15:01.257, and the second line carries the gap [1250]毫秒.
    clock.set(clock.now().addMSecs(1250));
    log.write(u"联接成功"_qs);
    EXPECT_EQ(log.lines(), (QStringList{u"08:15:00:007 --> 查询任务开始"_qs, u"08:15:01:257 --> 联接成功 [1250]毫秒"_qs}));
    EXPECT_EQ(log.spanMs(), 1250);
    // After clear the next line has no gap, like the first line of a new log.
    log.clear();
    log.write(u"用户取消"_qs);
    EXPECT_EQ(log.lines(), QStringList{u"08:15:01:257 --> 用户取消"_qs});
}

TEST(HistoryMessages, ReadsProgressAndStatusLinesAndNothingElse)
{
    // NextNumber gives the number whose socket name, from HistoryChannel::SocketName, the program
    // connects to.
    HistoryMessages messages(HistoryMessages::NextNumber());
    ASSERT_TRUE(messages.listening());
    QList<std::pair<int, int>> progress;
    QList<std::pair<int, int>> status;
    QObject::connect(&messages, &HistoryMessages::progress, [&](int sequence, int position) { progress.append({sequence, position}); });
    QObject::connect(&messages, &HistoryMessages::status, [&](int sequence, int event) { status.append({sequence, event}); });
    QLocalSocket program;
    program.connectToServer(HistoryChannel::SocketName(QString::number(messages.number())));
    ASSERT_TRUE(program.waitForConnected(3000));
    // Lines read "kind sequence value": 2024 is status and 1124 progress, while a word, a line of
    // two fields and kind 999 are dropped. The last line has no newline yet, so only the two
    // status lines and the first progress line can arrive.
    program.write("2024 4 1\n1124 4 37\nnonsense\n1124 4\n999 4 1\n2024 4 130\n1124 4 100");
    program.flush();
    EXPECT_TRUE(PumpUntil([&] { return status.size() == 2; }));
    // The newline completes the held line, which adds the second progress report.
    program.write("\n");
    EXPECT_TRUE(PumpUntil([&] { return progress.size() == 2; }));
    EXPECT_EQ(status, (QList<std::pair<int, int>>{{4, 1}, {4, 130}}));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{4, 37}, {4, 100}}));
}

// Writes an executable shell script.
bool writeScript(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write("#!/bin/sh\n" + body);
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

TEST(TRunDos, RunsOneAfterAnotherPassesOverWhatCannotStartAndStops)
{
    QTemporaryDir directory;
    const QString marks = directory.filePath(u"marks"_qs);
    const QString talkative = directory.filePath(u"talkative"_qs);
    // Far more output than a pipe holds: read by nobody, it must not hold the program up.
    ASSERT_TRUE(writeScript(talkative, "head -c 2000000 /dev/zero\necho \"$1\" >> \"$2\"\n"));
    TRunDos runner;
    int ended = 0;
    QObject::connect(&runner, &TRunDos::OnDosAppTerminate, [&ended] { ++ended; });
    // The middle entry does not exist; the signal comes once, after the whole list, and the marks
    // file shows the other two ran in order.
    runner.Execute({{talkative, {u"first"_qs, marks}}, {directory.filePath(u"missing"_qs), {}}, {talkative, {u"second"_qs, marks}}});
    EXPECT_TRUE(PumpUntil([&] { return ended == 1; }, 20000));
    QFile written(marks);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "first\nsecond\n");

    const QString sleeper = directory.filePath(u"sleeper"_qs);
    ASSERT_TRUE(writeScript(sleeper, "sleep 30\necho woke >> \"$1\"\n"));
    // The sleeper runs for 30 seconds, so Stop comes while it runs.
    runner.Execute({{sleeper, {marks}}, {talkative, {u"third"_qs, marks}}});
    // Execute starts the first program before returning.
    EXPECT_TRUE(runner.running());
    runner.Stop();
    EXPECT_TRUE(PumpUntil([&] { return ended == 2; }, 5000));
    EXPECT_FALSE(runner.running());
    // Waiting 300 ms more shows that stopping sends the end signal only once.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(ended, 2);
}

// The query with a stand-in program that records its arguments and session and leaves the
// result file that the fixture gives it.
class HistoryQueryTest : public testing::Test {
protected:
    // The vehicle registered here lets the plate in request() resolve to id 17; the blanks around
    // the server address are dropped before it reaches the program.
    void SetUp() override
    {
        auto car = std::make_unique<TCarInfo>();
        car->vehicleId = 17;
        car->plate = u"粤A00017"_qs;
        car->terminalNumber = u"13800000017"_qs;
        registries.AddVehicle(std::move(car), u"13800000017"_qs);
        config.DBServerIP = u" 127.0.0.1 "_qs;
        config.DBServerPort = 8123;
        query.sessionToken = [] { return u"token-of-the-seat"_qs; };
        // completed records whether the import found rows; a cancelled query never calls it.
        query.completed = [this](bool rows) { completions << rows; };
    }

    // The script writes its arguments one per line and MONITOR_CLIENT_SESSION to files beside
    // itself, runs the extra lines in more, such as a sleep, and then writes the result and a log
    // under History, both named by its twelfth argument, the base name the query chose.
    void installProgram(const QByteArray& result, const QByteArray& more = {})
    {
        ASSERT_TRUE(writeScript(query.programPath(),
                                "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
                                "echo \"$MONITOR_CLIENT_SESSION\" > \"$(dirname \"$0\")/session\"\n"
                                + more + "mkdir -p \"$(dirname \"$0\")/History\"\n"
                                "cat > \"$(dirname \"$0\")/History/${12}.xml\" <<'XML'\n" + result + "\nXML\n"
                                "echo log > \"$(dirname \"$0\")/History/${12}.log\"\n"));
    }

    QStringList programOutput(const QString& name) const
    {
        // The script sits in GetGpsData under the temporary folder, so its files are read from
        // there; a file never written gives an empty list.
        QFile file(QDir(program.path()).filePath(u"GetGpsData/"_qs + name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }

    QStringList messages() const
    {
        QStringList texts;
        // Drops the time before " --> " and a trailing gap, so 08:15:01:257 --> 联接成功 [1250]毫秒
        // reads 联接成功.
        static const QRegularExpression Gap(QStringLiteral(" \\[\\d+\\]毫秒$"));
        for (const QString& line : log.lines()) {
            texts << line.section(u" --> "_qs, 1).remove(Gap);
        }
        return texts;
    }

    HistoryQuery::Request request(const QString& plate = u" 粤a00017 "_qs) const
    {
        // The plate has blanks and a lower-case letter, which the query must normalise to find
        // vehicle 17.
        return {plate, 0, QDateTime(QDate(2026, 12, 13), QTime(0, 0)), QDateTime(QDate(2026, 12, 13), QTime(17, 30, 5))};
    }

    QTemporaryDir program;
    // The file base name is built from this time, down to the millisecond 045.
    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(17, 31, 2, 45))};
    SysConfig config;
    Registries registries;
    HistoryTableModel grid;
    HistoryStatusLog log{clock};
    ScriptedPrompter prompter;
    TRunDos runner;
    HistoryMessages channel{HistoryMessages::NextNumber()};
    // Declared last, so every object it takes exists when it is built.
    HistoryQuery query{config, registries, grid, log, prompter, runner, channel, program.path(), clock};
    QList<bool> completions;
};

TEST_F(HistoryQueryTest, RunsTheProgramAndImportsItsResult)
{
    installProgram("<DATAPACKET><ROWDATA><ROW MobileID=\"17\" CarCode=\"粤A00017\" GpsTime=\"20261213T08:00:00\" GpsValid=\"TRUE\"/>"
                   "<ROW MobileID=\"17\" CarCode=\"粤A00017\" GpsTime=\"20261213T08:00:10\" GpsValid=\"TRUE\"/></ROWDATA></DATAPACKET>");
    query.StartHistoryQuery(request());
    // While the program runs the caption offers cancelling; it turns back to QueryCaption when the
    // query ends.
    EXPECT_EQ(query.caption(), HistoryQuery::CancelCaption);
    EXPECT_EQ(query.querySequence(), 2);
    ASSERT_TRUE(PumpUntil([&] { return query.caption() == HistoryQuery::QueryCaption; }, 10000));

    const QString baseName = u"History_[2026-12-13_17-31-02-045]"_qs;
    // Arguments in order: trimmed server address, port, getgps, the request's 0, start date and
    // time, end date and time, vehicle id 17, the channel's number, 1 and the base name.
    EXPECT_EQ(programOutput(u"arguments"_qs),
              (QStringList{u"127.0.0.1"_qs, u"8123"_qs, u"getgps"_qs, u"0"_qs, u"2026-12-13"_qs, u"00:00:00"_qs, u"2026-12-13"_qs,
                           u"17:30:05"_qs, u"17"_qs, QString::number(channel.number()), u"1"_qs, baseName}));
    EXPECT_EQ(programOutput(u"session"_qs), QStringList{u"token-of-the-seat"_qs});
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(completions, QList<bool>{true});
    // The clock stands still, so the total time is [0]毫秒.
    EXPECT_EQ(messages(), (QStringList{u"查询任务开始"_qs, u"导入表格开始"_qs, u"导入表格完成"_qs, u"查询任务结束"_qs,
                                       u"查询任务完成,总用时:[0]毫秒 --"_qs}));
    // Both files go when the option says so.
    EXPECT_FALSE(QFile::exists(query.historyFolder() + u'/' + baseName + u".xml"_qs));
    EXPECT_FALSE(QFile::exists(query.historyFolder() + u'/' + baseName + u".log"_qs));
}

// A result file that stops reading part way is told as such, with the record where it stopped;
// the rows before it stay. The bar starts the query at 0 whatever the replay left on it.
TEST_F(HistoryQueryTest, AFailedImportSaysWhereItStopped)
{
    // The third ROW breaks off inside an attribute, so reading stops at record 3 after two rows.
    installProgram("<DATAPACKET><ROWDATA><ROW MobileID=\"17\" GpsTime=\"20261213T08:00:00\" GpsValid=\"TRUE\"/>"
                   "<ROW MobileID=\"17\" GpsTime=\"20261213T08:00:10\" GpsValid=\"TRUE\"/><ROW GpsTime=");
    int progressTold = 0;
    QObject::connect(&query, &HistoryQuery::progressChanged, [&] { ++progressTold; });
    query.StartHistoryQuery(request());
    // Starting sends one progress change at once, before any program output.
    EXPECT_EQ(progressTold, 1);
    ASSERT_TRUE(PumpUntil([&] { return query.caption() == HistoryQuery::QueryCaption; }, 10000));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(messages().contains(u"导入表格失败：第3条记录无法读取"_qs)) << messages().join(u'|').toStdString();
    EXPECT_FALSE(messages().contains(u"导入表格完成"_qs));
    ASSERT_EQ(prompter.prompts().size(), 1);
    // The prompt adds ！ to the logged failure text.
    EXPECT_EQ(prompter.prompts()[0].text, u"导入表格失败：第3条记录无法读取！"_qs);
}

// A program file that cannot be started says so in the status list.
TEST_F(HistoryQueryTest, AProgramThatCannotStartIsTold)
{
    installProgram("<DATAPACKET/>");
    // Without execute rights the program cannot start.
    QFile::setPermissions(query.programPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    query.StartHistoryQuery(request());
    ASSERT_TRUE(PumpUntil([&] { return query.caption() == HistoryQuery::QueryCaption; }, 10000));
    EXPECT_TRUE(messages().contains(u"查询过程出错！"_qs)) << messages().join(u'|').toStdString();
    EXPECT_TRUE(messages().contains(u"查询任务结束"_qs));
}

TEST_F(HistoryQueryTest, OnlyMessagesOfTheRunningQueryCount)
{
    // sleep 1 keeps the program running while the test sends its lines.
    installProgram("<DATAPACKET/>", "sleep 1\n");
    query.StartHistoryQuery(request());
    QLocalSocket sender;
    sender.connectToServer(HistoryChannel::SocketName(QString::number(channel.number())));
    ASSERT_TRUE(sender.waitForConnected(3000));
    // Sequence 0 is an earlier query's; of the event only the low seven bits count.
    sender.write("2024 0 2\n1124 0 40\n2024 1 2\n1124 1 60\n2024 1 131\n");
    sender.flush();
    EXPECT_TRUE(PumpUntil([&] { return messages().size() == 3; }));
    EXPECT_EQ(query.progress(), 60);
    EXPECT_EQ(messages(), (QStringList{u"查询任务开始"_qs, u"联接成功"_qs, u"查询完成"_qs}));
    ASSERT_TRUE(PumpUntil([&] { return query.caption() == HistoryQuery::QueryCaption; }, 10000));
    // An empty DATAPACKET gives no rows, so completed gets false.
    EXPECT_EQ(completions, QList<bool>{false});
}

TEST_F(HistoryQueryTest, CancelStopsTheProgramAndImportsNothing)
{
    // The result files are kept in this test.
    config.history_filedelflag = u"关闭"_qs;
    installProgram("<DATAPACKET><ROWDATA><ROW GpsTime=\"20261213T08:00:00\"/></ROWDATA></DATAPACKET>", "sleep 30\n");
    query.StartHistoryQuery(request());
    // A second start while running cancels: the caption goes back at once and the log is cleared
    // down to 用户取消.
    query.StartHistoryQuery(request());
    EXPECT_EQ(query.caption(), HistoryQuery::QueryCaption);
    EXPECT_EQ(messages(), QStringList{u"用户取消"_qs});
    // 查询任务结束 is still logged once the program has stopped, yet nothing is imported and completed
    // is never called.
    EXPECT_TRUE(PumpUntil([&] { return messages().contains(u"查询任务结束"_qs); }, 5000));
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_TRUE(completions.isEmpty());
}

TEST_F(HistoryQueryTest, RefusalsSayWhy)
{
    // An unknown plate is refused before anything runs, so the caption stays.
    query.StartHistoryQuery(request(u"粤A99999"_qs));
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().last().text, u"车牌录入不正确或者不能为空！"_qs);
    EXPECT_EQ(query.caption(), HistoryQuery::QueryCaption);

    // The plate now resolves, but no program was installed.
    query.StartHistoryQuery(request());
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts().last().text, u"查询程序未找到,请与管理员联系，查询失败！"_qs);
    EXPECT_EQ(prompter.prompts().last().caption, u"错误"_qs);

    // The program is still missing, yet the batch message comes, so a running batch is checked
    // before the program file.
    query.batchRunning = [] { return true; };
    query.StartHistoryQuery(request());
    EXPECT_EQ(prompter.prompts().last().text, u"正在设置或获取地址中,请稍等!"_qs);
}

TEST(HistoryChooser, OffersPlatesHoldingTheText)
{
    Registries registries;
    // Plates are stored with a leading blank and mixed case.
    for (const auto& [id, plate] : {std::pair{1, u"粤a00017"_qs}, std::pair{2, u"粤A00171"_qs}, std::pair{3, u"京B12345"_qs}}) {
        auto car = std::make_unique<TCarInfo>();
        car->vehicleId = id;
        car->plate = u' ' + plate;
        car->terminalNumber = QString::number(id);
        registries.AddVehicle(std::move(car), QString::number(id));
    }
    const auto plates = [&](const QString& text) {
        QStringList found;
        for (const TCarInfo* car : registries.vehicles.FindCarsByPlatePart(text)) {
            found << TrimText(car->plate).toUpper() + u'/' + QString::number(car->vehicleId);
        }
        return found;
    };
    // The search text is trimmed and matched as a part of the plate, ignoring case: 0017 is in
    // both 粤A00017 and 粤A00171, while the full plate matches only itself.
    EXPECT_EQ(plates(u" 0017 "_qs), (QStringList{u"粤A00017/1"_qs, u"粤A00171/2"_qs}));
    EXPECT_EQ(plates(u"粤a00017"_qs), QStringList{u"粤A00017/1"_qs});
    EXPECT_EQ(plates(u"b12345"_qs), QStringList{u"京B12345/3"_qs});
    EXPECT_TRUE(plates(u"沪"_qs).isEmpty());
}

} // namespace
