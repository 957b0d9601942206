#include "carinfo.h"
#include "historyfleet.h"
#include "historymessages.h"
#include "historyplayback.h"
#include "historyquery.h"
#include "historystatuslog.h"
#include "historytablemodel.h"
#include "historytext.h"
#include "httpproviderclient.h"
#include "geoservices.h"
#include "mappagebridge.h"
#include "mapstate.h"
#include "monitorflags.h"
#include "pageprobe.h"
#include "manualclock.h"
#include "pumpuntil.h"
#include "pumpwait.h"
#include "registries.h"
#include "scriptedprompter.h"
#include "sysconfig.h"
#include "tdm.h"
#include "trundos.h"
#include "webenginemappage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString GridTime = u"yyyy-MM-dd HH:mm:ss"_qs;

// A status line's text without its time and its gap to the line before.
QString statusText(const QString& line)
{
    static const QRegularExpression Gap(QStringLiteral(" \\[\\d+\\]毫秒$"));
    return line.section(u" --> "_qs, 1).remove(Gap);
}

// The status lines of a query that ran to its end: the window's first, the program's own in
// their order, the import's, and the window's last.
QStringList runLines(const QStringList& imported)
{
    return QStringList{u"查询任务开始"_qs, u"查询开始"_qs, u"联接成功"_qs, u"查询完成"_qs, u"传输开始"_qs, u"传输完成"_qs}
    + imported + QStringList{u"查询任务结束"_qs, u"查询任务完成,总用时:[0]毫秒 --"_qs};
}

// A window of the client against the seeded fleet: signed in through the data module, with the
// vehicle list it loaded, and a program folder holding a copy of the real GetGpsData.
class HistoryEndToEndTest : public testing::Test {
protected:
    static void SetUpTestSuite() { fleet = HistoryFleet::start(); }
    static void TearDownTestSuite() { fleet.reset(); }

    void SetUp() override
    {
        ASSERT_NE(fleet, nullptr) << "the seeded appserver did not start";
        ASSERT_TRUE(channel.listening());
        ASSERT_TRUE(QDir(program.path()).mkpath(u"GetGpsData"_qs));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVA_GETGPSDATA), query.programPath()));
        config.DBServerPort = fleet->port();
        query.sessionToken = [this] { return http.sessionToken(); };
        query.completed = [this](bool rows) { completions << rows; };
        QObject::connect(&query, &HistoryQuery::progressChanged, [this] { events << QString::number(query.progress()); });
        QObject::connect(&log, &HistoryStatusLog::changed, [this] {
            if (!log.lines().isEmpty()) {
                events << statusText(log.lines().last());
            }
        });
    }

    void signIn(const QString& user)
    {
        ASSERT_EQ(dm.CheckLogin(user, u"pw"_qs), 1);
        dm.VehicleTotal = dm.GetDataCount();
        dm.FlushCarInfoList();
        ASSERT_FALSE(http.sessionToken().isEmpty());
    }

    // Queries the span, by default the fleet's from its first second to its last, and waits for
    // the end.
    void run(int type, const QString& plate, int fromSecond = 0, int toSecond = HistoryFleet::SpanSeconds - 1,
             const std::function<void()>& meanwhile = {})
    {
        query.StartHistoryQuery({plate, type, HistoryFleet::SpanStart.addSecs(fromSecond), HistoryFleet::SpanStart.addSecs(toSecond)});
        ASSERT_EQ(query.caption(), HistoryQuery::CancelCaption);
        if (meanwhile) {
            meanwhile();
        }
        ASSERT_TRUE(PumpUntil([&] { return query.caption() == HistoryQuery::QueryCaption; }, 30000));
    }

    QStringList statusLines() const
    {
        QStringList texts;
        for (const QString& line : log.lines()) {
            texts << statusText(line);
        }
        return texts;
    }

    // The progress shown between two status lines, in order.
    QList<int> progressBetween(const QString& from, const QString& to) const
    {
        const qsizetype start = events.indexOf(from);
        const qsizetype end = events.indexOf(to, start);
        QList<int> values;
        for (qsizetype i = start + 1; start >= 0 && i < end; ++i) {
            values << events[i].toInt();
        }
        return values;
    }

    QStringList resultFiles() const { return QDir(query.historyFolder()).entryList(QDir::Files); }

    // Holds the window without letting its events run until the program's log tells that it
    // wrote its result, and a while longer for it to end.
    void holdWhileTheProgramRuns() const
    {
        const QDir folder(query.historyFolder());
        const auto wrote = [&] {
            const QStringList logs = folder.entryList({u"*.log"_qs}, QDir::Files);
            QFile programLog(folder.filePath(logs.value(0)));
            return !logs.isEmpty() && programLog.open(QIODevice::ReadOnly) && programLog.readAll().contains(" wrote ");
        };
        const QDeadlineTimer deadline(10000);
        while (!wrote() && !deadline.hasExpired()) {
            QThread::msleep(10);
        }
        EXPECT_TRUE(wrote()) << "the program did not end while the window was held";
        QThread::msleep(200);
    }

    static inline std::unique_ptr<HistoryFleet> fleet;
    QTemporaryDir program;
    ManualClock clock{QDateTime(QDate(2025, 3, 11), QTime(9, 30, 0, 250))};
    SysConfig config;
    Registries registries;
    EventLoopWait wait;
    HttpProviderClient http{wait, 10000};
    TDM dm{http, wait, config, registries, clock};
    HistoryTableModel grid;
    HistoryStatusLog log{clock};
    ScriptedPrompter prompter;
    TRunDos runner;
    HistoryMessages channel{HistoryMessages::NextNumber()};
    HistoryQuery query{config, registries, grid, log, prompter, runner, channel, program.path(), clock};
    QList<bool> completions;
    // Status texts and progress values (as numbers) in the order they were shown.
    QStringList events;
};

TEST_F(HistoryEndToEndTest, AnExactTrackComesThroughTheProgramIntoTheGrid)
{
    signIn(u"admin"_qs);
    const QString plate = fleet->plate(HistoryFleet::InScope);
    ASSERT_NE(registries.FindCarByPlate(plate), nullptr);
    run(0, plate);

    ASSERT_EQ(grid.rowCount(), HistoryFleet::SpanSeconds);
    for (int second = 0; second < HistoryFleet::SpanSeconds; ++second) {
        SCOPED_TRACE(second);
        const HistoryFleet::Fix fix = HistoryFleet::fixAt(second);
        const HistoryRow& row = grid.record(second);
        EXPECT_EQ(row.number, second + 1);
        EXPECT_EQ(row.vehicleNumber, QString::number(HistoryFleet::InScope));
        EXPECT_EQ(row.plate, plate);
        EXPECT_EQ(row.gpsTime, fix.gpsTime.toString(GridTime));
        EXPECT_EQ(row.recvTime, fix.recvTime.toString(GridTime));
        EXPECT_EQ(row.gpsState, fix.state);
        EXPECT_EQ(row.valid, fix.valid ? HistoryText::Located : HistoryText::NotLocated);
    }
    EXPECT_EQ(completions, QList<bool>{true});
    EXPECT_EQ(statusLines(), runLines({u"导入表格开始"_qs, u"导入表格完成"_qs}));
    // The program's progress rose to 100 while it wrote the result, before the import began.
    const QList<int> written = progressBetween(u"传输开始"_qs, u"传输完成"_qs);
    ASSERT_FALSE(written.isEmpty()) << events.join(u'|').toStdString();
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end())) << events.join(u'|').toStdString();
    EXPECT_EQ(written.last(), 100);
    EXPECT_EQ(query.progress(), 0);
    EXPECT_EQ(resultFiles(), QStringList());
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// The queried day replayed onto the real 51 map page: the vehicle is followed and leaves a
// trail of every row played.
TEST_F(HistoryEndToEndTest, AQueriedTrackReplaysOntoTheRealMapPage)
{
    signIn(u"admin"_qs);
    const QString plate = fleet->plate(HistoryFleet::InScope);
    constexpr int Rows = 30;
    run(0, plate, 0, Rows - 1);
    ASSERT_EQ(grid.rowCount(), Rows);

    config.ditu_combo = u"51地图"_qs;
    config.history_jxdz_flag = u"关闭"_qs;
    MapState state;
    MonitorFlags flags;
    LocalGeoServices geo;
    QWebEnginePage web;
    WebEngineMapPage page{web, wait, {}};
    MapPageBridge map{config, state, page, wait, geo, prompter, QStringLiteral(ORVA_PROGRAM_DIR)};
    map.LoadMapPage();
    ASSERT_TRUE(page.complete());
    const auto evaluate = [&page](const QString& expression) { return EvaluateOnPage(page, expression); };

    HistoryPlayback playback{grid, config, flags, state, map, geo, prompter};
    playback.completed(completions.last());
    playback.replayButton(plate);
    playback.press(HistoryPlayback::Start, plate);
    ASSERT_EQ(playback.state(), HistoryPlayback::State::Playing);
    while (playback.state() == HistoryPlayback::State::Playing) {
        playback.PlaybackStep();
        wait.pump();
    }
    EXPECT_EQ(playback.state(), HistoryPlayback::State::Ready);
    EXPECT_EQ(evaluate(u"orvaMap.activePlate()"_qs).toString(), plate.toUpper());
    EXPECT_EQ(evaluate(u"orvaMap.trailLength()"_qs).toInt(), Rows);
    EXPECT_EQ(evaluate(u"orvaMap.vehicleCount()"_qs).toInt(), 1);
}

TEST_F(HistoryEndToEndTest, AlarmsNameTheirColumnsAndCarryTheirNameAndDescription)
{
    signIn(u"admin"_qs);
    const QString plate = fleet->plate(HistoryFleet::InScope);
    run(4, plate);

    EXPECT_EQ(grid.headerData(HistoryColumn::GpsState, Qt::Horizontal).toString(), u"消息类型"_qs);
    EXPECT_EQ(grid.headerData(HistoryColumn::UserStatus, Qt::Horizontal).toString(), u"详细内容"_qs);
    QList<HistoryFleet::Alarm> inSpan;
    std::copy_if(HistoryFleet::alarms().begin(), HistoryFleet::alarms().end(), std::back_inserter(inSpan),
                 [](const HistoryFleet::Alarm& alarm) { return alarm.second >= 0 && alarm.second < HistoryFleet::SpanSeconds; });
    std::sort(inSpan.begin(), inSpan.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_EQ(grid.rowCount(), inSpan.size());
    for (int i = 0; i < grid.rowCount(); ++i) {
        SCOPED_TRACE(i);
        const HistoryRow& row = grid.record(i);
        EXPECT_EQ(row.plate, plate);
        EXPECT_EQ(row.gpsTime, HistoryFleet::SpanStart.addSecs(inSpan[i].second).toString(GridTime));
        EXPECT_EQ(row.gpsState, inSpan[i].name);
        EXPECT_EQ(row.userStatus, inSpan[i].description);
    }
    EXPECT_EQ(completions, QList<bool>{true});
    EXPECT_EQ(statusLines(), runLines({u"导入表格开始"_qs, u"导入表格完成"_qs}));
    EXPECT_EQ(resultFiles(), QStringList());
}

TEST_F(HistoryEndToEndTest, AVehicleOutsideTheUsersScopeGivesAnEmptyGrid)
{
    signIn(u"dispatcher"_qs);
    const QString plate = fleet->plate(HistoryFleet::OutOfScope);
    ASSERT_EQ(registries.FindCarByPlate(plate), nullptr);
    // As a vehicle list loaded before the user's scope narrowed would still hold it.
    auto car = std::make_unique<TCarInfo>();
    car->vehicleId = HistoryFleet::OutOfScope;
    car->plate = plate;
    car->terminalNumber = u"13800000001"_qs;
    registries.AddVehicle(std::move(car), u"13800000001"_qs);
    run(0, plate);

    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(completions, QList<bool>{false});
    EXPECT_EQ(statusLines(), runLines({u"导入表格开始"_qs, u"导入表格完成"_qs}));
    EXPECT_EQ(resultFiles(), QStringList());
}

TEST_F(HistoryEndToEndTest, AWindowBusyWhileTheProgramRunsHearsItsMessagesBeforeTheImport)
{
    signIn(u"admin"_qs);
    // A span without records: the program's few messages fit the socket, so it ends without
    // waiting for the window to read them.
    run(0, fleet->plate(HistoryFleet::InScope), -3600, -1800, [this] { holdWhileTheProgramRuns(); });

    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(completions, QList<bool>{false});
    EXPECT_EQ(statusLines(), runLines({u"导入表格开始"_qs, u"导入表格完成"_qs}));
    EXPECT_EQ(resultFiles(), QStringList());
}

} // namespace
