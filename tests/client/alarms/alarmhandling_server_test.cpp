/*
 * Runs real application and GPS server processes over a shared temporary SQLite database, and
 * drives alarm handling end to end through the main window's menu actions. The window's seat
 * reaches the GPS server through a relay, and the relay's record of sent bytes shows what each
 * action transmitted. A second client core connects directly and watches its own alarm rows change
 * as the server forwards the handling. Helpers build the expected note lines and cut the relay
 * capture down to operation lines, so the test can compare them in order across the take, mute,
 * clear and close steps. It then checks the prompts the scripted prompter collected.
 */
#include "alarmhandlingmenu.h"
#include "alarmtablemodel.h"
#include "base64.h"
#include "clientcore.h"
#include "gbk.h"
#include "gridview.h"
#include "linkencoder.h"
#include "manualclock.h"
#include "pumpuntil.h"
#include "recordingmappage.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "serverprocess.h"
#include "slowrelay.h"
#include "sysconfig.h"
#include "tmainform.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a note line exactly as the seat sends it. The terminal, the operator text and the note
// are joined, GBK-encoded, Base64-encoded and wrapped by LinkEncoder::DataLine with 7, 101 and
// "0", so expected lines match the captured bytes.
QByteArray noteLine(const QString& terminal, const QString& text)
{
    return LinkEncoder::DataLine(7, 101, u"0"_qs,
                                 QString::fromLatin1(Base64::encode(Gbk::encode(terminal + u",操作员：admin(),"_qs + text))));
}

// The lines a seat sent, each with its line end, log-on and heartbeats left out.
QList<QByteArray> operationLines(const QByteArray& sent)
{
    QList<QByteArray> lines;
    // Splitting on '\n' drops each line end and leaves an empty piece after the last one, which
    // isEmpty discards. The end is appended back so each line compares equal to what DataLine
    // builds.
    for (const QByteArray& line : sent.split('\n')) {
        if (!line.isEmpty() && !line.startsWith("##,0,")) {
            lines.append(line + '\n');
        }
    }
    return lines;
}

// Each row starts with the same initial handling text, which the take, mute and clear steps
// replace.
AlarmRow alarm(const TCarInfo& car, const QString& name)
{
    AlarmRow row;
    row.vehicleId = car.vehicleId;
    row.plate = car.plate;
    row.alarmName = name;
    row.handling = u"无"_qs;
    return row;
}

// Two seats of "admin" on the real servers: this one works through the main window, its link
// passing a relay that keeps what it sent; the other one is the client's core alone. Every
// action on two alarms reaches the server as its exact lines, and the other seat's alarm rows
// follow the handling until the closing removes them there too.
TEST(AlarmHandlingWithTheServer, ActionsReachTheServerAndTheOtherSeat)
{
    QTemporaryDir directory;
    const QString url = u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs);
    // Seeding must succeed before either server starts, because both open the same database url.
    ASSERT_TRUE(ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {3, 6, 0, u"pw"_qs}));
    // Listening on port 0 lets the system choose a free port, which port() reads back; zero there
    // means the server did not come up.
    ServerProcess appserver(QStringLiteral(ORVA_APPSERVER), {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs});
    ASSERT_NE(appserver.port(), 0);
    ServerProcess gpsserver(QStringLiteral(ORVA_GPSSERVER), {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs});
    ASSERT_NE(gpsserver.port(), 0);
    // Only this window's seat goes through the relay, while the other seat connects to gpsserver
    // directly, so relay.sent() holds this seat's traffic alone.
    SlowRelay relay(gpsserver.port(), 0);

    // The fixed clock fixes the start time in the mute note: the expected lines carry 10:00:00 on
    // this date.
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
    ScriptedPrompter prompter;
    RunLog log(clock, prompter);
    log.makeCurrent();
    RecordingMapPage mapPage;

    SysConfig otherConfig;
    otherConfig.DBServerPort = appserver.port();
    otherConfig.GPSServerPort = gpsserver.port();
    ClientCore other(otherConfig, directory.path(), clock, prompter, mapPage);
    ASSERT_EQ(other.dm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    // Without a window to start it, the other core counts and loads its vehicle list itself, so
    // FindCarById works for it below.
    other.dm.VehicleTotal = other.dm.GetDataCount();
    other.dm.FlushCarInfoList();
    other.aimLink(u"6-8-6"_qs);
    other.supervisor.connectCommand();
    // PumpUntil runs the event loop until the predicate holds or it gives up. The other seat must
    // be logged on before any action so that it receives the forwarded handling.
    ASSERT_TRUE(PumpUntil([&] { return other.supervisor.loggedOn(); }));

    SysConfig config;
    config.DBServerPort = appserver.port();
    config.GPSServerPort = relay.port();
    ClientCore core(config, directory.path(), clock, prompter, mapPage);
    ASSERT_EQ(core.dm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    Tmainform window(core, log);
    window.setSignIn(u"admin"_qs, QString(), u"6-8-6"_qs, u"8888"_qs);
    window.show();
    // This seat starts through the window, which is given up to 30000 to finish; on failure the
    // run log is printed.
    ASSERT_TRUE(PumpUntil([&] { return core.started && core.supervisor.loggedOn(); }, 30000)) << log.entries().join(u'\n').toStdString();

    const QString names[] = {u"超速报警(限速80)：3次"_qs, u"紧急报警：1次"_qs};
    QString terminals[2];
    // Vehicles 1 and 2 get one alarm each on both seats, with the same names, so the other seat's
    // rows 0 and 1 match this seat's.
    for (int i = 0; i < 2; ++i) {
        const TCarInfo* car = core.registries.FindCarById(i + 1);
        ASSERT_NE(car, nullptr);
        terminals[i] = car->terminalNumber;
        core.alarms.append(alarm(*car, names[i]));
        other.alarms.append(alarm(*other.registries.FindCarById(i + 1), names[i]));
    }

    auto* view = window.findChild<GridView*>(u"car_alarm_gridstrTableView1"_qs);
    ASSERT_NE(view, nullptr);
    // Selecting every row makes each action apply to both alarms, which is the "2" in every
    // confirmation text.
    view->selectAll();
    auto trigger = [&window](const QString& name) {
        auto* action = window.findChild<QAction*>(name);
        // An ASSERT inside the lambda returns only from the lambda; the test goes on but is marked
        // failed.
        ASSERT_NE(action, nullptr) << name.toStdString();
        ASSERT_TRUE(action->isEnabled()) << name.toStdString();
        action->trigger();
    };
    auto otherHandling = [&other](int row) { return other.alarms.cell(row, AlarmColumn::Handling); };

    trigger(u"AlarmBSPanel_Action"_qs);
    // After the take, both of the other seat's rows must show the taken text.
    EXPECT_TRUE(PumpUntil([&] { return otherHandling(0) == u"admin已接警处理"_qs && otherHandling(1) == u"admin已接警处理"_qs; }));
    trigger(u"AlarmBSPanel_Stop"_qs);
    EXPECT_TRUE(PumpUntil([&] { return otherHandling(1) == u"admin已屏蔽报警0.5小时"_qs; }));
    trigger(u"AlarmBSPanel_Clear"_qs);
    auto* result = window.findChild<QComboBox*>(u"AlarmBSPanel_result"_qs);
    ASSERT_NE(result, nullptr);
    // Emitting textActivated starts the closing, just as picking a result in the box would.
    emit result->textActivated(u"系统误报"_qs);

    // This seat removes its rows at once, while the other seat's removal arrives over the network
    // and must be pumped for.
    EXPECT_EQ(core.alarms.rowCount(), 0);
    EXPECT_TRUE(PumpUntil([&] { return other.alarms.rowCount() == 0; })) << other.alarms.rowCount();

    // Expected lines are grouped by action and, within each action, by vehicle in row order. Take
    // sends two commands and a note, mute one command and a note with the clock's time, clear one
    // command and a note, and close two commands and a note.
    QList<QByteArray> expected;
    for (int i = 0; i < 2; ++i) {
        expected << LinkEncoder::DataLine(7, 1, terminals[i], u"1,0"_qs) << LinkEncoder::DataLine(2, 1, terminals[i], u"0,0"_qs)
                 << noteLine(terminals[i], u"用户向服务器提交处理终端报警:("_qs + names[i] + u')');
    }
    for (int i = 0; i < 2; ++i) {
        expected << LinkEncoder::DataLine(7, 1, terminals[i], u"2,0.5,"_qs + names[i])
                 << noteLine(terminals[i], u"此类报警已被屏蔽:("_qs + names[i] + u")从:2026-12-13 10:00:00开始在未来:0.5小时内暂不被处理"_qs);
    }
    for (int i = 0; i < 2; ++i) {
        expected << LinkEncoder::DataLine(2, 1, terminals[i], u"6,0"_qs) << noteLine(terminals[i], u"用户端发送清除终端报警指令"_qs);
    }
    for (int i = 0; i < 2; ++i) {
        expected << LinkEncoder::DataLine(7, 1, terminals[i], u"1,0"_qs) << LinkEncoder::DataLine(7, 2, terminals[i], u"1,0"_qs)
                 << noteLine(terminals[i], u"已完成报警处理，处理结果：系统误报"_qs);
    }
    // The seat also echoes each command result as a note; apart from those, the lines are ours.
    QList<QByteArray> ours;
    QList<QByteArray> others;
    // split sorts the captured operation lines into expected ones and the rest. It returns true
    // once at least as many expected lines have arrived, which is when PumpUntil stops.
    const auto split = [&] {
        ours.clear();
        others.clear();
        for (const QByteArray& line : operationLines(relay.sent())) {
            (expected.contains(line) ? ours : others).append(line);
        }
        return ours.size() >= expected.size();
    };
    EXPECT_TRUE(PumpUntil(split));
    // Comparing the lists checks the order of the lines as well as their content.
    EXPECT_EQ(ours, expected);
    for (const QByteArray& line : std::as_const(others)) {
        // Every extra line must start the way noteLine's output does.
        EXPECT_TRUE(line.startsWith("##,7,101,")) << line.toStdString();
    }
    // The prompts come in order: one confirmation per action, plus the hours input during the
    // mute.
    EXPECT_EQ(prompter.texts(),
              (QStringList{u"确定对选中 2车辆 进行处理报警操作？"_qs, u"确定对选中 2车辆 进行报警屏蔽操作？"_qs,
                           u"输入此类报警要屏蔽的最长时间(单位：小时)"_qs, u"确定对选中 2车辆 进行清除报警操作？"_qs,
                           u"确定对选中 2车辆 进行完成报警处理操作 [系统误报] ？"_qs}));

    // Answering Yes in advance lets the window close if it asks for confirmation on closing.
    prompter.answer(PromptAnswer::Yes);
    window.close();
}

} // namespace
