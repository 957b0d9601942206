/*
 * Tests the client's main window and its helpers with GoogleTest over real Qt widgets. The
 * standalone tests cover saving and restoring grid layouts in ini files, choosing skins, timed and
 * confirmed memory trimming, and a start that fails. MainWindowTest builds a ClientCore and a
 * Tmainform against closed ports, a manual clock, a scripted prompter and a recording map page, so
 * no server, user or map is needed. A prompter answer is set before the action that asks, and log
 * lines are read back without the prefix that ends in "--> ". Tests that need a started window
 * call startUp first.
 */
#include "carinfo.h"
#include "clientcore.h"
#include "gridlayout.h"
#include "gridview.h"
#include "inifile.h"
#include "livetablemodel.h"
#include "manualclock.h"
#include "memorytrimmer.h"
#include "programstart.h"
#include "pumpuntil.h"
#include "recordingmappage.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "settingstoolbar.h"
#include "sysconfig.h"
#include "testtcpserver.h"
#include "tmainform.h"
#include "vehiclegrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSpinBox>
#include <QTableView>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(GridLayout, ColumnOrderWidthsAndVisibilityComeBack)
{
    QTemporaryDir directory;
    // FileName joins the directory, the form name and the view name. This assertion pins the
    // "Layout/Tmainform-<view>.ini" shape that the closing test's file list also expects.
    const QString path = GridLayout::FileName(directory.filePath(u"Layout"_qs), u"Tmainform"_qs, LiveTableModel::ViewName);
    EXPECT_TRUE(path.endsWith(u"Layout/Tmainform-car_active_gridstrTableView3.ini"_qs));
    LiveTableModel model;
    {
        QTableView view;
        view.setModel(&model);
        // Moving Plate to visual position 0 makes the saved order differ from the design order, so
        // Restore has real reordering to do.
        view.horizontalHeader()->moveSection(LiveColumn::Plate, 0);
        view.horizontalHeader()->resizeSection(LiveColumn::Status, 222);
        view.horizontalHeader()->setSectionHidden(LiveColumn::Password, true);
        // The view is destroyed before the restore, so only the file carries the layout across to
        // the second view.
        ASSERT_TRUE(GridLayout::Save(view, path));
    }
    // Sections are keyed by logical column. Column2's Index of "0" records that this column now
    // sits at visual position 0, which is where Plate was moved.
    EXPECT_EQ(IniFile(path).readString(u"car_active_gridstrTableView3Column2"_qs, u"Index"_qs, QString()), u"0"_qs);
    QTableView restored;
    restored.setModel(&model);
    GridLayout::Restore(restored, path);
    const QHeaderView& header = *restored.horizontalHeader();
    EXPECT_EQ(header.logicalIndex(0), LiveColumn::Plate);
    // Moving Plate to the front shifts the columns before its old place one step right, so
    // SerialNumber follows it at visual position 1.
    EXPECT_EQ(header.logicalIndex(1), LiveColumn::SerialNumber);
    EXPECT_EQ(header.sectionSize(LiveColumn::Status), 222);
    EXPECT_TRUE(header.isSectionHidden(LiveColumn::Password));
    EXPECT_FALSE(header.isSectionHidden(LiveColumn::Plate));

    // The row height comes back; a caller may keep the columns' visibility to itself.
    QTableView tall;
    tall.setModel(&model);
    // The row height is saved from the vertical header's default section size.
    tall.verticalHeader()->setDefaultSectionSize(40);
    ASSERT_TRUE(GridLayout::Save(tall, path));
    QTableView kept;
    kept.setModel(&model);
    kept.horizontalHeader()->setSectionHidden(LiveColumn::Plate, true);
    // With Visibility::Kept, order, widths and row height still come back, but the hidden state
    // stays as the caller set it. Plate stays hidden even though the file records it as shown.
    GridLayout::Restore(kept, path, GridLayout::Visibility::Kept);
    EXPECT_EQ(kept.verticalHeader()->defaultSectionSize(), 40);
    EXPECT_TRUE(kept.horizontalHeader()->isSectionHidden(LiveColumn::Plate));
    EXPECT_FALSE(kept.horizontalHeader()->isSectionHidden(LiveColumn::Password));

    // Without a file the design-time layout stays.
    QTableView fresh;
    fresh.setModel(&model);
    // When the file is missing, Restore leaves the header untouched: logical column 0 stays at
    // visual position 0.
    GridLayout::Restore(fresh, directory.filePath(u"missing.ini"_qs));
    EXPECT_EQ(fresh.horizontalHeader()->logicalIndex(0), 0);
}

TEST(Skins, UnknownSkinNameLeavesTheSkinsOff)
{
    SysConfig config;
    // The skins location comes from a string macro supplied by the build.
    const QString skins = QStringLiteral(ORVA_SKINS);
    // Each pair holds a configured skin name and the caption the combo should then show. An empty
    // caption means the name matches no skin, so no style sheet may be applied.
    for (const auto& [name, caption] : {std::pair{u"night"_qs, u"夜间"_qs}, std::pair{u"no such skin"_qs, QString()}}) {
        const bool applied = !caption.isEmpty();
        // The application style sheet is cleared first, so each pass sees only what this bar
        // applied.
        qApp->setStyleSheet(QString());
        config.skins_Combo = name;
        SettingsToolBar bar(config, skins);
        EXPECT_EQ(bar.findChild<QComboBox*>(u"skins_Combo"_qs)->currentText(), caption);
        EXPECT_EQ(!qApp->styleSheet().isEmpty(), applied) << name.toStdString();
        // An unknown name is left in the config as it was, not replaced with a default.
        EXPECT_EQ(config.skins_Combo, name);
    }
}

TEST(MemoryTrimmer, ByItselfAfterTheIntervalOnRequestAfterTheQuestion)
{
    ManualClock clock;
    ScriptedPrompter prompter;
    // makeCurrent makes this log the one that the trimmer's messages reach.
    RunLog log(clock, prompter);
    log.makeCurrent();
    SysConfig config;
    config.sys_autoclearmem_interval = u"2"_qs;
    MemoryTrimmer trimmer(config, clock, prompter);
    trimmer.start();
    // With an interval of "2", 119 seconds is one short of the 120 at which the trim becomes due,
    // so nothing is logged yet.
    clock.advanceSeconds(119);
    trimmer.trimWhenDue();
    EXPECT_TRUE(log.entries().isEmpty());
    clock.advanceSeconds(1);
    trimmer.trimWhenDue();
    // The second call at the same instant must not log again, because the due time restarts after
    // each trim.
    trimmer.trimWhenDue();
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].endsWith(u"内存自动清理完成！"_qs));

    // A No to the confirmation skips the manual trim, so the log keeps its single entry.
    prompter.answer(PromptAnswer::No);
    trimmer.trimOnRequest();
    EXPECT_EQ(log.entries().size(), 1);
    prompter.answer(PromptAnswer::Yes);
    trimmer.trimOnRequest();
    EXPECT_TRUE(log.entries().last().endsWith(u"内存手动清理完成！"_qs));
    EXPECT_EQ(prompter.prompts()[0].text, u"确定要进行清理内存操作吗？"_qs);
    EXPECT_EQ(prompter.prompts()[0].caption, u"清理内存提示"_qs);
}

TEST(ProgramStart, EndsWhenThePointDatabaseCannotBeOpened)
{
    QTemporaryDir program;
    // A plain file named "data" occupies the place where the point database belongs, so Prepare
    // cannot open it and ends the start.
    QFile blocker(program.filePath(u"data"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ManualClock clock;
    ScriptedPrompter prompter;
    RunLog log(clock, prompter);
    ProgramStart start(program.path(), clock, prompter, log);
    EXPECT_FALSE(start.Prepare());
    EXPECT_EQ(prompter.texts(), QStringList{u"连接用户自定义数据库超时,系统启动失败！"_qs});
    EXPECT_EQ(prompter.prompts()[0].caption, u"提示"_qs);
}

// The main window over servers that are not there.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both ports have nothing listening, so every connection attempt fails rather than
        // reaching a server.
        config.DBServerPort = TestTcpServer::closedPort();
        config.GPSServerPort = TestTcpServer::closedPort();
        log.makeCurrent();
        core.dm.LoginUser = u"admin"_qs;
        window.setSignIn(u"用户: admin  "_qs, QString(), u"6-8-6"_qs, u"8888"_qs);
    }

    QStringList logged() const
    {
        QStringList messages;
        for (const QString& line : log.entries()) {
            // section(..., 1) keeps only the text after the first "--> ", which drops each entry's
            // leading prefix.
            messages << line.section(u"--> "_qs, 1);
        }
        return messages;
    }

    void startUp()
    {
        window.show();
        // Start-up runs on the event loop, so events are pumped until the core reports it has
        // started and the final connection step is logged.
        ASSERT_TRUE(PumpUntil([this] { return core.started && logged().contains(u"系统初始进程：连接服务器成功!"_qs); }));
    }

    // The order of these members matters, because members are built in declaration order. The log,
    // the core and the window take the objects declared before them, so moving a line up could
    // hand over an object that is not yet built.
    QTemporaryDir program;
    ManualClock clock;
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
    SysConfig config;
    RecordingMapPage mapPage;
    ClientCore core{config, program.path(), clock, prompter, mapPage};
    Tmainform window{core, log};
};

TEST_F(MainWindowTest, StartUpWithTheServersDownStillEndsConnected)
{
    startUp();
    QStringList steps;
    for (const QString& message : logged()) {
        if (message.startsWith(u"系统初始进程："_qs)) {
            // mid(7) strips the seven-character prefix "系统初始进程：", leaving only the name of the
            // step.
            steps << message.mid(7);
        }
    }
    EXPECT_EQ(steps, (QStringList{u"初始化开始!"_qs, u"初始各列表!"_qs, u"初始化地图开始!"_qs, u"初始化地图完成!"_qs,
                                  u"获取用户权限开始!"_qs, u"获取用户权限结束!"_qs, u"获取车辆总数开始!"_qs, u"获取车辆总数结束!"_qs,
                                  u"获取车辆列表数据开始!"_qs, u"获取车辆列表数据结束!"_qs, u"获取车辆附加数据开始!"_qs,
                                  u"获取车辆附加数据结束!"_qs, u"写入车辆列表表格开始!"_qs, u"写入车辆列表表格结束!"_qs,
                                  u"等待刷新开始!"_qs, u"等待刷新结束!"_qs, u"连接服务器开始!"_qs, u"连接服务器成功!"_qs}));
    // The failed operations and the failed connection are logged by their own steps.
    EXPECT_TRUE(logged().filter(u"GetDataCount:"_qs).size() == 1);
    // The start ends with the "connected" step, yet the supervisor's link is down because nothing
    // was listening.
    EXPECT_FALSE(core.supervisor.linkUp());
    // The 初始化 action remains enabled after a start with the servers down.
    EXPECT_TRUE(window.findChild<QAction*>(u"初始化"_qs)->isEnabled());
}

TEST_F(MainWindowTest, ClosingSavesSettingsAndLayoutsBeforeTheQuestion)
{
    startUp();
    const QString layouts = core.layoutDirectory();
    prompter.answer(PromptAnswer::No);
    // The No answer cancels the exit: the window stays shown and ListRefreshing stays false, yet
    // the settings and layouts below were already written before the question was asked.
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(core.flags.ListRefreshing);
    EXPECT_EQ(prompter.prompts().last().text, u"确定要退出吗？"_qs);
    EXPECT_EQ(IniFile(core.configPath()).readString(u"SYS_Network"_qs, u"GPSServerPort"_qs, QString()),
              QString::number(config.GPSServerPort));
    // Each of the six grids writes its own layout file; the files are sorted by name for the
    // comparison.
    const QStringList files = QDir(layouts).entryList({u"*.ini"_qs}, QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{u"Tmainform-car_active_gridstrTableView3.ini"_qs, u"Tmainform-car_alarm_gridstrTableView1.ini"_qs,
                                  u"Tmainform-car_ditu_posflag_gridstrTableView1.ini"_qs, u"Tmainform-car_gridTableView1.ini"_qs,
                                  u"Tmainform-car_historyTableView1.ini"_qs, u"Tmainform-car_message_gridTableView1.ini"_qs}));

    int addressPageStops = 0;
    // Replacing the stopAddressPage hook counts how often a confirmed exit stops the address page;
    // it must be exactly once.
    core.geo.stopAddressPage = [&addressPageStops] { ++addressPageStops; };
    prompter.answer(PromptAnswer::Yes);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(core.flags.ListRefreshing);
    // A confirmed exit also stores the map switch as 关闭.
    EXPECT_EQ(config.ditu_on_off, u"关闭"_qs);
    EXPECT_EQ(addressPageStops, 1);
}

// The alarm rows' menu offers the alarm tool bar's choices; an item sets the bar's control.
TEST_F(MainWindowTest, TheAlarmMenuHoldsTheAlarmSettings)
{
    auto* alarmView = window.findChild<QTableView*>(u"car_alarm_gridstrTableView1"_qs);
    ASSERT_NE(alarmView, nullptr);
    QMenu* settings = nullptr;
    // The settings submenu is found by its title among the menus owned by the alarm view.
    for (QMenu* menu : alarmView->findChildren<QMenu*>()) {
        if (menu->title() == u"报警参数设置"_qs) {
            settings = menu;
        }
    }
    ASSERT_NE(settings, nullptr);
    QStringList captions;
    for (const QAction* action : settings->actions()) {
        captions << action->text();
    }
    EXPECT_EQ(captions, (QStringList{u"接收报警："_qs, u"统计报警记录:"_qs, u"报警日志存档:"_qs, u"报警声音:"_qs, u"报警操作提示:"_qs}));

    // Index 3 is 报警声音, following the caption order checked above.
    QMenu* sound = settings->actions()[3]->menu();
    // Emitting aboutToShow makes the submenu copy the current setting into its check marks: item 0
    // when the sound is 开启, otherwise item 1.
    emit sound->aboutToShow();
    EXPECT_TRUE(sound->actions()[config.alarm_sound == u"开启"_qs ? 0 : 1]->isChecked());
    // Triggering item 1 writes 关闭 to the config and also moves the tool bar combo, so the menu and
    // the bar stay in step.
    sound->actions()[1]->trigger();
    EXPECT_EQ(config.alarm_sound, u"关闭"_qs);
    EXPECT_EQ(window.findChild<QComboBox*>(u"dxBar_alarm_sound"_qs)->currentText(), u"关闭"_qs);
}

// "车辆列表设置" decides the vehicle list's columns even where a saved layout hid them; the
// header's chooser edits that set.
TEST_F(MainWindowTest, TheVehicleListShowsTheColumnsOfItsSettings)
{
    // Field 1 of ShowCarInfoType is the plate, which columnOfField maps to its column in the grid.
    constexpr int Plate = 1;
    config.ShowCarInfoType.set(Plate);
    const QString path = GridLayout::FileName(core.layoutDirectory(), u"Tmainform"_qs, VehicleGridModel::ViewName);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    // The saved layout hides column 3 and gives it a width of 150. The width check below holds
    // only if columnOfField(Plate) is that column.
    ASSERT_TRUE(IniFile(path).update([](IniDocument& layout) {
        layout.setValue(u"car_gridTableView1Column3"_qs, u"Index"_qs, u"2"_qs);
        layout.setValue(u"car_gridTableView1Column3"_qs, u"Width"_qs, u"150"_qs);
        layout.setValue(u"car_gridTableView1Column3"_qs, u"Visible"_qs, u"0"_qs);
    }));
    startUp();
    auto* list = window.findChild<GridView*>(u"car_gridTableView1"_qs);
    ASSERT_NE(list, nullptr);
    const int column = VehicleGridModel::columnOfField(Plate);
    // The settings bit wins over the layout's Visible=0, while the layout's width of 150 still
    // applies.
    EXPECT_FALSE(list->horizontalHeader()->isSectionHidden(column));
    EXPECT_EQ(list->horizontalHeader()->sectionSize(column), 150);

    // Hiding the column through the header's chooser clears the settings bit as well.
    list->setColumnShown(column, false);
    EXPECT_FALSE(config.ShowCarInfoType.test(Plate));
}

// The alarm tool bar's controls reach what they set; a monitoring operator receives and hears
// no alarms.
TEST_F(MainWindowTest, TheAlarmToolBarSetsWhatItShowsAndOperatorsReceiveNoAlarms)
{
    const auto box = [this](const QString& name) { return window.findChild<QComboBox*>(name); };
    const auto spin = [this](const QString& name) { return window.findChild<QSpinBox*>(name); };
    const struct {
        int index;
        AlarmReceiving receiving;
    } receiving[] = {{1, AlarmReceiving::Half}, {2, AlarmReceiving::Off}, {0, AlarmReceiving::Full}};
    for (const auto& [index, expected] : receiving) {
        box(u"dxBar_alarm_recvflag"_qs)->setCurrentIndex(index);
        EXPECT_EQ(core.alarmReception.receiving, expected) << index;
    }
    spin(u"dxBar_Limite_alarm_value_SpinEdit"_qs)->setValue(45);
    spin(u"dxBar_Limite_alarm_normal_value_SpinEdit"_qs)->setValue(75);
    spin(u"dxBar_alarm_sound_SpinEdit"_qs)->setValue(1500);
    EXPECT_EQ(config.Limite_alarmcarlist_value, 45);
    EXPECT_EQ(config.Limite_alarmcarlist_normal_value, 75);
    // The sound interval is stored in the config as text, unlike the two limits, which are stored
    // as ints.
    EXPECT_EQ(config.alarm_sound_SpinEdit, u"1500"_qs);
    box(u"dxBar_alarm_sound"_qs)->setCurrentText(u"关闭"_qs);
    EXPECT_EQ(config.alarm_sound, u"关闭"_qs);
    // The sound is set back to 开启, so the check after start-up shows that the start itself turned
    // it off.
    box(u"dxBar_alarm_sound"_qs)->setCurrentText(u"开启"_qs);

    // The user type is set before startUp because it is read during the start.
    core.dm.UserType = 2; // a monitoring operator
    startUp();
    EXPECT_EQ(box(u"dxBar_alarm_recvflag"_qs)->currentText(), u"关闭"_qs);
    EXPECT_EQ(box(u"dxBar_alarm_sound"_qs)->currentText(), u"关闭"_qs);
    EXPECT_EQ(core.alarmReception.receiving, AlarmReceiving::Off);
}

// "轨迹回放" keeps a track type and makes a record type the coarse track; "报警记录" and
// "操作记录" choose their own.
TEST_F(MainWindowTest, TheVehicleMenusPrepareTheHistoryQueryByType)
{
    auto car = std::make_unique<TCarInfo>();
    car->vehicleId = 7;
    // The padded, lower-case plate shows that the history car combo trims and upper-cases it (see
    // the last check).
    car->plate = u" 粤a00007 "_qs;
    car->terminalNumber = u"13900000007"_qs;
    TCarInfo& added = *car;
    // The registry takes over the unique_ptr. The reference stays valid because only the pointer
    // moves, not the heap object.
    core.registries.AddVehicle(std::move(car), added.terminalNumber);
    core.liveTable.AddToLiveTable(added);
    auto* live = window.findChild<GridView*>(LiveTableModel::ViewName);
    ASSERT_NE(live, nullptr);
    // A row must be selected, because the row menu's actions work on the selected vehicle.
    live->selectRow(0);
    const auto entry = [live](const QString& caption) {
        for (QAction* action : live->rowMenu().actions()) {
            if (action->text() == caption) {
                return action;
            }
        }
        return static_cast<QAction*>(nullptr);
    };
    auto* type = window.findChild<QComboBox*>(u"dxBar_history_Qtype"_qs);
    ASSERT_NE(type, nullptr);
    const struct {
        const char* name;
        int before;
        QString caption;
        int after;
    } cases[] = {
        {"alarms", 0, u"报警记录"_qs, 4},
        {"a record type to the coarse track", 4, u"轨迹回放"_qs, 2},
        {"a track type kept", 1, u"轨迹回放"_qs, 1},
        {"operations", 2, u"操作记录"_qs, 3},
    };
    for (const auto& [name, before, caption, after] : cases) {
        type->setCurrentIndex(before);
        entry(caption)->trigger();
        EXPECT_EQ(type->currentIndex(), after) << name;
    }
    EXPECT_EQ(window.findChild<QComboBox*>(u"dxBar_history_carids"_qs)->currentText(), u"粤A00007"_qs);
}

TEST_F(MainWindowTest, TheHistoryMenuEndsWithClearing)
{
    auto* historyView = window.findChild<QTableView*>(u"car_historyTableView1"_qs);
    ASSERT_NE(historyView, nullptr);
    QStringList captions;
    for (QMenu* menu : historyView->findChildren<QMenu*>()) {
        for (const QAction* action : menu->actions()) {
            // Separators are skipped, so only the captions are compared, in menu order.
            if (!action->isSeparator()) {
                captions << action->text();
            }
        }
    }
    EXPECT_EQ(captions, (QStringList{u"选择行设为回放"_qs, u"选择行设为不回放"_qs, u"选择行获取地址"_qs, u"停止执行"_qs,
                                     u"解析状态乱码-解码"_qs, u"解析状态乱码-编码"_qs, u"导出数据"_qs, u"展开所有组"_qs,
                                     u"收缩所有组"_qs, u"清空"_qs}));
}

// The map page's waits let the link check run; a reconnect in the middle of a page load waits
// for the next check.
TEST_F(MainWindowTest, WhileAMapPageLoadsASilentLinkIsNotReconnected)
{
    startUp();
    // Each reconnect logs a 心跳超时 line, so counting those lines counts reconnects.
    const auto reconnects = [this] { return logged().filter(u"心跳超时"_qs).size(); };
    const qsizetype before = reconnects();
    // While MAP_WEB_RESET_flag is set, a link check leaves the silent link alone. Once the flag
    // clears, the next check reconnects exactly once.
    core.mapState.MAP_WEB_RESET_flag = true;
    core.supervisor.linkCheckCommand();
    EXPECT_EQ(reconnects(), before);
    core.mapState.MAP_WEB_RESET_flag = false;
    core.supervisor.linkCheckCommand();
    EXPECT_EQ(reconnects(), before + 1);
}

TEST_F(MainWindowTest, TurningTheMapSwitchOnShowsAMapThatWasNotLoaded)
{
    startUp();
    auto* mapSwitch = window.findChild<QComboBox*>(u"ditu_on_off"_qs);
    ASSERT_NE(mapSwitch, nullptr);
    mapSwitch->setCurrentText(u"关闭"_qs);
    // The map is switched off and a page load is started while the page reports itself incomplete,
    // so the page is not counted as shown.
    mapPage.isComplete = false;
    core.mapBridge.LoadMapPage();
    const qsizetype loads = mapPage.loads.size();

    mapPage.isComplete = true;
    // Switching the map back on loads the page exactly once more.
    mapSwitch->setCurrentText(u"开启"_qs);
    EXPECT_EQ(config.ditu_on_off, u"开启"_qs);
    EXPECT_EQ(mapPage.loads.size(), loads + 1);
}

TEST_F(MainWindowTest, FirstStartFitsTheContentAndShowsTheCommandStateEarly)
{
    const auto* view = window.findChild<QTableView*>(LiveTableModel::ViewName);
    ASSERT_NE(view, nullptr);
    const QHeaderView& header = *view->horizontalHeader();
    // The time column must be wider than a full date-time string, and the command-state column
    // wider than its longest status text.
    EXPECT_GT(header.sectionSize(LiveColumn::Time), view->fontMetrics().horizontalAdvance(u"2026-12-31 23:59:59"_qs));
    EXPECT_GT(header.sectionSize(LiveColumn::CommandState), view->fontMetrics().horizontalAdvance(u"终端不在线:[23:59:59]"_qs));
    // On a first start, CommandState is placed directly after Plate.
    EXPECT_EQ(header.visualIndex(LiveColumn::CommandState), header.visualIndex(LiveColumn::Plate) + 1);

    // The live table gets the largest share of the window.
    window.setGeometry(0, 0, 1600, 1000);
    window.show();
    const auto* list = window.findChild<QDockWidget*>(u"VehicleListDock"_qs);
    const auto* map = window.findChild<QDockWidget*>(u"MapDock"_qs);
    const auto* monitor = window.findChild<QDockWidget*>(u"MonitorDock"_qs);
    // Dock sizes settle only after the layout passes, so events are pumped (up to 2000) until the
    // monitor dock outgrows the map and the list is under a quarter of the width. On failure, the
    // three sizes are printed.
    EXPECT_TRUE(PumpUntil([&] { return monitor->height() > map->height() && list->width() < window.width() / 4; }, 2000))
        << list->width() << " " << map->height() << " " << monitor->height();
}

TEST_F(MainWindowTest, DoubleClickOnTheAddressPaneReloadsTheAddressPage)
{
    int loads = 0;
    core.geo.loadAddressPage = [&loads] { ++loads; };
    auto* addressPane = window.findChild<QLabel*>(u"A_B_panel"_qs);
    ASSERT_NE(addressPane, nullptr);
    const auto click = [](QWidget* pane, QEvent::Type type) {
        // A synthetic left-button event at (2, 2) is sent straight to the pane, so no real mouse
        // is needed.
        QMouseEvent event(type, QPointF(2, 2), pane->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane, &event);
    };
    // Neither a double click on another pane nor a single press on the address pane may reload the
    // address page.
    click(window.findChild<QLabel*>(u"CA_B_panel"_qs), QEvent::MouseButtonDblClick);
    click(addressPane, QEvent::MouseButtonPress);
    EXPECT_EQ(loads, 0);
    click(addressPane, QEvent::MouseButtonDblClick);
    EXPECT_EQ(loads, 1);
}

TEST_F(MainWindowTest, ClosingBeforeStartUpSavesNothing)
{
    // Even with the exit confirmed, a window that never started writes no config file and creates
    // no layout directory.
    prompter.answer(PromptAnswer::Yes);
    window.close();
    EXPECT_FALSE(QFile::exists(core.configPath()));
    EXPECT_FALSE(QDir(core.layoutDirectory()).exists());
}

} // namespace
