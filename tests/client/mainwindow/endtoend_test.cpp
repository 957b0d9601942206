/*
 * Runs end-to-end tests that start real application and GPS server processes over a freshly seeded
 * SQLite fleet and drive the client through its widgets, its core and its link events. ServedFleet
 * owns the temporary directory, the seeding and the application server, and starts GPS servers on
 * the same database on demand; AdminWindow builds a signed-in main window against given ports.
 * Tests wait on the Qt event loop with PumpUntil, and several wrap LinkEvents handlers to count
 * events before handing them to the saved originals. Helpers read the commands the GPS server
 * recorded in the database, find submenus, answer modal dialogs once they are up, and select grid
 * rows by vehicle id.
 */
#include "clientcore.h"
#include "commandarea.h"
#include "commanddialog.h"
#include "gridview.h"
#include "jt808location.h"
#include "jt808terminal.h"
#include "livetableview.h"
#include "clock.h"
#include "inifile.h"
#include "livetablemodel.h"
#include "logindialog.h"
#include "messagetablemodel.h"
#include "programstart.h"
#include "programversion.h"
#include "pumpuntil.h"
#include "recordingmappage.h"
#include "reportwindow.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "serverprocess.h"
#include "slowrelay.h"
#include "sysconfig.h"
#include "testtcpserver.h"
#include "tmainform.h"
#include "vehiclegrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <numeric>

#include <gtest/gtest.h>

namespace {

// A seeded fleet (every password "pw") in a fresh SQLite file, served by an application server;
// GPS servers on it on demand.
struct ServedFleet {
    // Members are built in declaration order: the directory must exist before url names a file in
    // it, and the seeding must finish before the server opens the database.
    QTemporaryDir directory;
    QString url = u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs);
    // Every seeded password is "pw", and the tests below expect six vehicles.
    bool seeded = ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {3, 6, 0, u"pw"_qs});
    // Listening on port 0 lets the system choose a free port, which port() then reports.
    ServerProcess appserver{QStringLiteral(ORVA_APPSERVER), {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs}};

    // False when the seeding failed or the server reported no port.
    bool serving() const { return seeded && appserver.port() != 0; }
    std::unique_ptr<ServerProcess> gpsServer(const QStringList& options = {}) const
    {
        // Each call starts a new GPS server process on the fleet's database; the caller owns it
        // and ends it by dropping the pointer.
        return std::make_unique<ServerProcess>(QStringLiteral(ORVA_GPSSERVER),
                                               QStringList{u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs} + options);
    }
};

// The program against both real servers: start, sign-in through the dialog's widgets, a vehicle
// followed through the plate box, its row filled by the GPS server's reports, a command result
// and a business message in their tables.
TEST(EndToEnd, SignInFollowAndWatch)
{
    ServedFleet fleet;
    ASSERT_TRUE(fleet.serving());
    // A long simulated interval and no alarms, so the position the test waits for comes from the
    // follow's roll call.
    const std::unique_ptr<ServerProcess> gpsserver =
        fleet.gpsServer({u"--simulate"_qs, u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs});
    ASSERT_NE(gpsserver->port(), 0);

    const QString program = fleet.directory.filePath(u"program"_qs);
    ASSERT_TRUE(QDir().mkpath(program));
    // The settings file gives start-up the program version, both server ports and "admin" as the
    // previous user, and the login box is expected to show that user.
    IniFile settings(program + u"/sysconfig.ini"_qs);
    for (const auto& [section, key, value] :
         {std::tuple{u"SYS_Version"_qs, u"V1"_qs, QString::fromLatin1(ProgramVersion::Major)},
          std::tuple{u"SYS_Version"_qs, u"V2"_qs, QString::fromLatin1(ProgramVersion::Minor)},
          std::tuple{u"SYS_Version"_qs, u"V3"_qs, QString::fromLatin1(ProgramVersion::Patch)},
          std::tuple{u"SYS_Network"_qs, u"DBServerPort"_qs, QString::number(fleet.appserver.port())},
          std::tuple{u"SYS_Network"_qs, u"GPSServerPort"_qs, QString::number(gpsserver->port())},
          std::tuple{u"SYS_LoginInfo"_qs, u"PreUser"_qs, u"admin"_qs}}) {
        ASSERT_TRUE(settings.writeString(section, key, value));
    }

    SystemClock clock;
    ScriptedPrompter prompter;
    RunLog log(clock, prompter);
    // The run log is made current before ProgramStart is built.
    log.makeCurrent();
    ProgramStart start(program, clock, prompter, log);
    ASSERT_TRUE(start.Prepare());
    LoginDialog& login = start.loginDialog();
    EXPECT_EQ(login.userBox()->currentText(), u"admin"_qs);
    login.passwordBox()->setText(u"pw"_qs);
    login.loginButton()->click();
    // If the sign-in is refused, the prompter's texts say why in the failure message.
    ASSERT_EQ(login.result(), QDialog::Accepted) << prompter.texts().join(u'\n').toStdString();
    start.Enter();

    ClientCore& core = start.core();
    // Waits up to 20000 ms for the core to finish starting and for the link to log on to the GPS
    // server.
    ASSERT_TRUE(PumpUntil([&] { return core.started && core.supervisor.loggedOn(); }, 20000));
    EXPECT_EQ(core.registries.vehicles.size(), 6);

    auto* plateBox = start.mainWindow().findChild<QComboBox*>(u"dxBar_active_carlist"_qs);
    ASSERT_NE(plateBox, nullptr);
    // Typing part of the plate in lower case and pressing Enter follows the one matching vehicle
    // and gives it the only live row.
    plateBox->setEditText(u"a00002"_qs);
    emit plateBox->lineEdit()->returnPressed();
    ASSERT_EQ(core.liveTable.rowCount(), 1);
    EXPECT_EQ(core.liveTable.cell(0, LiveColumn::Plate), u"粤A00002"_qs);

    // The roll call brings a position at once and the command's result after it.
    ASSERT_TRUE(PumpUntil([&] { return !core.liveTable.cell(0, LiveColumn::Time).isEmpty(); }));
    EXPECT_FALSE(core.liveTable.cell(0, LiveColumn::Longitude).isEmpty());
    EXPECT_FALSE(core.liveTable.cell(0, LiveColumn::Moving).isEmpty());
    // The command state turns to 发送成功 once the server has answered the roll call.
    ASSERT_TRUE(PumpUntil([&] { return core.liveTable.cell(0, LiveColumn::CommandState).startsWith(u"发送成功:["_qs); }));

    const QString terminal = core.registries.FindCarById(2)->terminalNumber;
    // A positive result means the owner message was sent. It comes back as a business message, and
    // the vehicle's record takes the new text.
    ASSERT_GT(core.link.SendData(LinkKinds::OwnerMessage, terminal, u"请回电"_qs), 0);
    ASSERT_TRUE(PumpUntil([&] { return core.messages.rowCount() > 0; }));
    EXPECT_EQ(core.messages.cell(0, MessageColumn::Description), u"用户留言被更改"_qs);
    EXPECT_EQ(core.messages.cell(0, MessageColumn::Content), u"请回电"_qs);
    EXPECT_EQ(core.registries.FindCarById(2)->ownerMessage, u"请回电"_qs);

    // Closing the window asks a question, and the scripted answer Yes lets it close.
    // ListRefreshing is then left set, so the live handlers stay still.
    prompter.answer(PromptAnswer::Yes);
    start.mainWindow().close();
    EXPECT_TRUE(core.flags.ListRefreshing);
}

// After a password change the link logs on again with the new password.
TEST(EndToEnd, LinkLogsOnWithTheChangedPassword)
{
    ServedFleet fleet;
    ASSERT_TRUE(fleet.serving());
    const std::unique_ptr<ServerProcess> gpsserver = fleet.gpsServer();
    ASSERT_NE(gpsserver->port(), 0);

    SystemClock clock;
    ScriptedPrompter prompter;
    RunLog log(clock, prompter);
    log.makeCurrent();
    SysConfig config;
    config.DBServerPort = fleet.appserver.port();
    config.GPSServerPort = gpsserver->port();
    RecordingMapPage mapPage;
    ClientCore core(config, fleet.directory.path(), clock, prompter, mapPage);
    // CheckLogin returns 1 when the name and password are accepted.
    ASSERT_EQ(core.dm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    core.aimLink(u"6-8-6"_qs);
    core.supervisor.connectCommand();
    ASSERT_TRUE(PumpUntil([&] { return core.supervisor.loggedOn(); }));

    // The password changes on the application server after the link has already logged on with the
    // old one.
    ASSERT_EQ(core.dm.ModifyPassword(u"pw"_qs, u"next"_qs), TDM::PasswordChange::Changed);
    // As the link check does after the link dropped.
    core.supervisor.connectCommand();
    EXPECT_TRUE(PumpUntil([&] { return core.supervisor.loggedOn(); }));
    // No log entry holds the refusal text, so the second log-on did not fail first.
    EXPECT_TRUE(log.entries().filter(LinkSupervisor::LogOnRefusedText).isEmpty());
}

// Clicks on the menu bar while the start-up waits on a slow application server open no menu;
// the same click afterwards does.
TEST(EndToEnd, MenusWaitForTheStartUpLoads)
{
    ServedFleet fleet;
    ASSERT_TRUE(fleet.serving());
    // The relay sits in front of the application server and slows its traffic, which keeps the
    // start-up loads in progress long enough for clicks to land.
    SlowRelay relay(fleet.appserver.port(), 200);

    SystemClock clock;
    ScriptedPrompter prompter;
    RunLog log(clock, prompter);
    log.makeCurrent();
    SysConfig config;
    config.DBServerPort = relay.port();
    // The GPS port refuses, so only the start-up loads matter in this test.
    config.GPSServerPort = TestTcpServer::closedPort();
    RecordingMapPage mapPage;
    ClientCore core(config, fleet.directory.path(), clock, prompter, mapPage);
    ASSERT_EQ(core.dm.CheckLogin(u"admin"_qs, u"pw"_qs), 1);
    Tmainform window(core, log);
    QMenuBar* bar = window.menuBar();
    // A press and then a release at the centre of the first menu bar entry, the way a mouse click
    // arrives.
    auto clickSystemMenu = [bar] {
        const QPointF centre = bar->actionGeometry(bar->actions().first()).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, centre, bar->mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &click);
        }
    };
    int clicks = 0;
    bool menuOpened = false;
    QTimer impatient;
    // True between the log entry that starts the vehicle count load and the one that ends the
    // extra data load.
    const auto loading = [&] {
        const QString entries = log.entries().join(u'\n');
        return entries.contains(u"获取车辆总数开始!"_qs) && !entries.contains(u"获取车辆附加数据结束!"_qs);
    };
    // Every 100 ms while loading, the timer clicks the menu and checks whether a popup opened.
    QObject::connect(&impatient, &QTimer::timeout, [&] {
        if (loading()) {
            ++clicks;
            clickSystemMenu();
            menuOpened = menuOpened || QApplication::activePopupWidget() != nullptr;
        }
    });
    impatient.start(100);
    window.show();
    // Waits for the start-up to finish and to log its connection message last.
    ASSERT_TRUE(PumpUntil([&] { return core.started && log.entries().last().endsWith(u"连接服务器成功!"_qs); }, 20000));
    impatient.stop();
    // At least three clicks must have landed during the loads for the missing popup to mean
    // anything.
    EXPECT_GE(clicks, 3);
    EXPECT_FALSE(menuOpened);
    EXPECT_EQ(core.registries.vehicles.size(), 6);

    clickSystemMenu();
    // After start-up the same click opens the menu; the popup is closed so that no popup is left
    // open.
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QApplication::activePopupWidget()->close();
}

// A seat signed in as admin through the main window against the fleet's servers.
struct AdminWindow {
    // The config is filled from the ports before core is built with it. This works because config
    // is declared before core. The log is made current only once all members exist.
    AdminWindow(const ServedFleet& fleet, quint16 appserverPort, quint16 gpsServerPort)
        : config(configFor(appserverPort, gpsServerPort))
        , core(config, fleet.directory.path(), clock, prompter, mapPage)
    {
        log.makeCurrent();
    }

    static SysConfig configFor(quint16 appserverPort, quint16 gpsServerPort)
    {
        SysConfig servers;
        servers.DBServerPort = appserverPort;
        servers.GPSServerPort = gpsServerPort;
        return servers;
    }

    // Signs in, shows the window and waits for the start-up and the link's log-on.
    bool start()
    {
        if (core.dm.CheckLogin(u"admin"_qs, u"pw"_qs) != 1) {
            return false;
        }
        window.setSignIn(u"admin"_qs, QString(), u"6-8-6"_qs, u"8888"_qs);
        window.show();
        // Waits up to 30000 ms for the core to start and the link to log on; a refused sign-in
        // returns false at once.
        return PumpUntil([this] { return core.started && core.supervisor.loggedOn(); }, 30000);
    }

    void close()
    {
        // Answers Yes to the question that closing asks.
        prompter.answer(PromptAnswer::Yes);
        window.close();
    }

    SystemClock clock;
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
    SysConfig config;
    RecordingMapPage mapPage;
    ClientCore core;
    Tmainform window{core, log};
};

// A reload while the followed vehicles report: the live handlers stand still until it ends, the
// live rows stay and are tied to the new records, and each of their vehicles gets one "0,0".
TEST(EndToEnd, ReloadKeepsTheLiveRowsWhileTheHandlersRest)
{
    ServedFleet fleet;
    ASSERT_TRUE(fleet.serving());
    // Reports every interval of 1, so reports keep arriving while the reload waits on the slowed
    // application server.
    const std::unique_ptr<ServerProcess> gpsserver =
        fleet.gpsServer({u"--simulate"_qs, u"--interval"_qs, u"1"_qs, u"--alarm-rate"_qs, u"0"_qs});
    ASSERT_NE(gpsserver->port(), 0);
    // Slow enough that reports arrive while the reload waits on the application server.
    SlowRelay relay(fleet.appserver.port(), 400);

    AdminWindow seat(fleet, relay.port(), gpsserver->port());
    ASSERT_TRUE(seat.start()) << seat.log.entries().join(u'\n').toStdString();
    ClientCore& core = seat.core;
    ASSERT_EQ(core.vehicleGrid.rowCount(), 6);
    for (const int id : {2, 5}) {
        core.monitor.FollowVehicle(*core.registries.FindCarById(id));
    }
    // Row 1's Time cell fills once both followed vehicles have reported.
    ASSERT_TRUE(PumpUntil([&] { return !core.liveTable.cell(1, LiveColumn::Time).isEmpty(); }));
    // The follows' own answers are in before the count starts, however slow the machine.
    ASSERT_TRUE(PumpUntil([&] {
        return core.liveTable.cell(0, LiveColumn::CommandState).startsWith(u"发送成功"_qs)
            && core.liveTable.cell(1, LiveColumn::CommandState).startsWith(u"发送成功"_qs);
    }));

    LinkEvents& events = core.link.events();
    // One "forwarded" answer per command sent.
    QHash<QString, int> forwarded;
    int reportsWhileReloading = 0;
    int liveChangesWhileReloading = 0;
    // Counts the server's Forwarded results for each terminal, then calls the saved handler so the
    // client still handles them.
    const auto handleResult = events.OnRecvGpsSendResult;
    events.OnRecvGpsSendResult = [&](const QString& target, int response, const QString& text) {
        forwarded[target] += response == SendResp::Forwarded ? 1 : 0;
        handleResult(target, response, text);
    };
    const auto handleReport = events.OnRecvGps;
    // Counts reports that arrive while the list reloads; the saved handler still receives each
    // one.
    events.OnRecvGps = [&](const QString& target, TGpsData& gps) {
        reportsWhileReloading += core.flags.ListRefreshing ? 1 : 0;
        handleReport(target, gps);
    };
    // Any change to the live table during the reload would break the rule that the handlers rest.
    QObject::connect(&core.liveTable, &QAbstractItemModel::dataChanged,
                     [&] { liveChangesWhileReloading += core.flags.ListRefreshing ? 1 : 0; });
    // Marks the record in hand; its address may come back for the new one, so only a cleared
    // mark shows that the record was read anew.
    const QString stale = u"before the reload"_qs;
    const QString name = core.registries.FindCarById(2)->vehicleName;
    core.registries.FindCarById(2)->vehicleName = stale;

    auto* reload = seat.window.findChild<QPushButton*>(u"RefreshVehicleList"_qs);
    ASSERT_NE(reload, nullptr);
    // The click returns only after the whole reload. The log is checked right away, with 11
    // progress entries and a single end entry, so the reload runs the event loop while it waits.
    reload->click();

    const QStringList entries = seat.log.entries();
    EXPECT_EQ(entries.filter(u"刷新车辆信息进程："_qs).size(), 11) << entries.join(u'\n').toStdString();
    EXPECT_EQ(entries.filter(u"刷新车辆信息进程：刷新结束!"_qs).size(), 1);
    EXPECT_FALSE(core.flags.ListRefreshing);
    EXPECT_TRUE(reload->isEnabled());
    // Reports must have come in during the reload; otherwise an unchanged live table would prove
    // nothing.
    EXPECT_GT(reportsWhileReloading, 0) << "the test needs reports during the reload";
    EXPECT_EQ(liveChangesWhileReloading, 0);

    ASSERT_EQ(core.liveTable.rowCount(), 2);
    EXPECT_EQ(core.vehicleGrid.rowCount(), 6);
    const TCarInfo* after = core.registries.FindCarById(2);
    ASSERT_NE(after, nullptr);
    // The stale name is gone, so the record was read again from the server.
    EXPECT_EQ(after->vehicleName, name);
    // Followed vehicles 2 and 5 stay monitored on their new records, and vehicle 3 stays
    // unmonitored.
    EXPECT_EQ(after->monitoringState, MonitoringState::Monitored);
    EXPECT_EQ(core.registries.FindCarById(5)->monitoringState, MonitoringState::Monitored);
    EXPECT_EQ(core.registries.FindCarById(3)->monitoringState, MonitoringState::NotMonitored);

    const QStringList followed = {after->terminalNumber, core.registries.FindCarById(5)->terminalNumber};
    // After the reload each followed terminal is sent one command, answered once with Forwarded.
    EXPECT_TRUE(PumpUntil([&] { return forwarded.value(followed[0]) >= 1 && forwarded.value(followed[1]) >= 1; }));
    // The predicate is never true, so this just runs the event loop for 1500 ms to let any second
    // command show up.
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(forwarded.value(followed[0]), 1);
    EXPECT_EQ(forwarded.value(followed[1]), 1);
    // Exactly two Forwarded answers in all: one per followed vehicle and no other terminal.
    EXPECT_EQ(std::accumulate(forwarded.cbegin(), forwarded.cend(), 0), 2);

    seat.close();
}

// Alarms of the simulated fleet reach the alarm table, the message table and the rate pane.
// A reload while the application server is down keeps the fleet on screen and says so; alarms
// that came during a slow reload are all received once it ends.
TEST(EndToEnd, AReloadKeepsTheFleetWhenItFailsAndLosesNoAlarm)
{
    ServedFleet fleet;
    ASSERT_TRUE(fleet.serving());
    const std::unique_ptr<ServerProcess> gpsserver =
        fleet.gpsServer({u"--simulate"_qs, u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"20"_qs});
    ASSERT_NE(gpsserver->port(), 0);
    // Held in a pointer so the relay can be torn down later, which closes its port as well.
    auto relay = std::make_unique<SlowRelay>(fleet.appserver.port(), 300);
    AdminWindow seat(fleet, relay->port(), gpsserver->port());
    ASSERT_TRUE(seat.start());
    ClientCore& core = seat.core;
    auto* reload = seat.window.findChild<QPushButton*>(u"RefreshVehicleList"_qs);
    ASSERT_NE(reload, nullptr);

    LinkEvents& events = core.link.events();
    int alarmsHeard = 0;
    int alarmsDuringReload = 0;
    const auto handleAlarm = events.OnRecvAlarmOperation;
    // Counts every alarm and those heard while the list reloads, then hands each one on.
    events.OnRecvAlarmOperation = [&](const QString& target, TAlarmData& alarm) {
        ++alarmsHeard;
        alarmsDuringReload += core.flags.ListRefreshing ? 1 : 0;
        handleAlarm(target, alarm);
    };
    const qint64 countedBefore = core.alarmReception.alarmCounter();
    reload->click();
    EXPECT_GT(alarmsDuringReload, 0) << "the test needs alarms during the reload";
    // The client's alarm counter grew by exactly the alarms heard, so none was lost during the
    // slow reload.
    EXPECT_EQ(core.alarmReception.alarmCounter() - countedBefore, alarmsHeard);

    // Down: the relay's port refuses too.
    relay.reset();
    // With the relay gone and the server stopped, the second reload cannot reach the application
    // server.
    ASSERT_EQ(fleet.appserver.stop(SIGTERM), 0);
    reload->click();
    const QStringList entries = seat.log.entries();
    // The failed reload logs its error once and still logs its end once.
    EXPECT_EQ(entries.filter(u"刷新车辆信息进程：刷新车辆资料出错!"_qs).size(), 1) << entries.join(u'\n').toStdString();
    EXPECT_EQ(entries.filter(u"刷新车辆信息进程：刷新结束!"_qs).size(), 1);
    EXPECT_EQ(core.registries.vehicles.size(), 6);
    EXPECT_EQ(core.vehicleGrid.rowCount(), 6);
    // The old records stay usable: a lookup by terminal number still finds vehicle 2.
    EXPECT_NE(core.registries.FindCarByTerminal(core.registries.FindCarById(2)->terminalNumber), nullptr);
    EXPECT_TRUE(seat.prompter.texts().contains(u"刷新车辆资料失败，车辆列表保持刷新前的资料！"_qs));
    EXPECT_FALSE(core.flags.ListRefreshing);

    seat.close();
}

TEST(EndToEnd, FleetAlarmsReachTheAlarmTable)
{
    ServedFleet fleet;
    ASSERT_TRUE(fleet.serving());
    const std::unique_ptr<ServerProcess> gpsserver =
        fleet.gpsServer({u"--simulate"_qs, u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"5"_qs});
    ASSERT_NE(gpsserver->port(), 0);

    AdminWindow seat(fleet, fleet.appserver.port(), gpsserver->port());
    ASSERT_TRUE(seat.start());
    const ClientCore& core = seat.core;

    ASSERT_TRUE(PumpUntil([&] { return core.alarms.rowCount() > 0 && core.messages.rowCount() > 0; }, 20000));
    const AlarmRow& row = core.alarms.record(0);
    const TCarInfo* car = core.registries.FindCarById(row.vehicleId);
    ASSERT_NE(car, nullptr);
    // The alarm row shows the vehicle's plate trimmed and in upper case.
    EXPECT_EQ(row.plate, car->plate.trimmed().toUpper());
    EXPECT_FALSE(row.alarmName.isEmpty());
    // A new alarm shows 无 in the handling column.
    EXPECT_EQ(row.handling, u"无"_qs);
    EXPECT_GT(core.alarmReception.alarmCounter(), 0);
    auto* rate = seat.window.findChild<QLabel*>(u"AlarmV_Panel"_qs);
    ASSERT_NE(rate, nullptr);
    // The rate pane's text begins with "ALV:" within 3000 ms.
    EXPECT_TRUE(PumpUntil([&] { return rate->text().startsWith(u"ALV:"_qs); }, 3000));

    seat.close();
}

// The payloads the GPS server recorded as commands, oldest first.
QStringList RecordedCommands(const QString& databaseFile)
{
    QStringList payloads;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"recorded-commands"_qs);
        database.setDatabaseName(databaseFile);
        if (database.open()) {
            QSqlQuery query(u"SELECT OperateContent FROM OperationLog WHERE OperateScribe = '指令' ORDER BY LogId"_qs, database);
            while (query.next()) {
                payloads << query.value(0).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(u"recorded-commands"_qs);
    return payloads;
}

// Returns the submenu of the first action with that exact caption, or null when none has both the
// caption and a submenu.
QMenu* SubMenu(const QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == caption && action->menu() != nullptr) {
            return action->menu();
        }
    }
    return nullptr;
}

// Runs the action once the modal dialog it opens is up.
void WhenModal(const std::function<void(QWidget& dialog)>& act)
{
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        // An ASSERT inside the lambda ends only the lambda, not the test.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// Selects the grid's rows of those vehicles, nothing else.
void SelectVehicles(GridView& view, const std::function<int(int row)>& vehicleOfRow, const QList<int>& ids)
{
    view.clearSelection();
    for (int row = 0; row < view.gridModel().rowCount(); ++row) {
        if (ids.contains(vehicleOfRow(row))) {
            view.selectionModel()->select(view.model()->index(view.viewRow(row), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
}

// Commands chosen in both grids' menus as the admin's rights and the terminal models allow,
// through their dialogs, to the GPS server; the lock opened with the server's password.
TEST(EndToEnd, CommandsFromTheGridMenusReachTheTerminals)
{
    ServedFleet fleet;
    ASSERT_TRUE(fleet.serving());
    const std::unique_ptr<ServerProcess> gpsserver =
        fleet.gpsServer({u"--simulate"_qs, u"--interval"_qs, u"3600"_qs, u"--alarm-rate"_qs, u"0"_qs});
    ASSERT_NE(gpsserver->port(), 0);
    AdminWindow seat(fleet, fleet.appserver.port(), gpsserver->port());
    ASSERT_TRUE(seat.start());
    ClientCore& core = seat.core;
    auto* list = seat.window.findChild<GridView*>(VehicleGridModel::ViewName);
    ASSERT_NE(list, nullptr);
    const auto listRow = [&](int row) { return core.vehicleGrid.record(row).vehicleId; };
    const auto liveRow = [&](int row) { return core.liveTable.record(row).vehicleId; };
    const auto action = [&](const QString& name) { return seat.window.findChild<QAction*>(name); };

    // Vehicle 3's model has every command; with vehicle 1's model only every second one is left.
    QMenu* send = SubMenu(list->rowMenu(), u"发送指令"_qs);
    ASSERT_NE(send, nullptr);
    SelectVehicles(*list, listRow, {3});
    emit send->aboutToShow();
    EXPECT_TRUE(action(u"dxBarButton_CMD01"_qs)->isVisible());
    EXPECT_TRUE(action(u"dxBarButton_CMD800"_qs)->isVisible());
    // With vehicles 1 and 3 selected, the menu shows only what both models allow: CMD01 hides
    // while CMD06 and the remote-control submenu stay.
    SelectVehicles(*list, listRow, {1, 3});
    emit send->aboutToShow();
    EXPECT_FALSE(action(u"dxBarButton_CMD01"_qs)->isVisible());
    EXPECT_TRUE(action(u"dxBarButton_CMD06"_qs)->isVisible());
    EXPECT_TRUE(SubMenu(*send, u"远程控制指令"_qs)->menuAction()->isVisible());

    // A fixed command from the full list puts both vehicles into the live table.
    action(u"dxBarButton_CMD06"_qs)->trigger();
    ASSERT_EQ(core.liveTable.rowCount(), 2);
    EXPECT_TRUE(PumpUntil([&] { return core.liveTable.cell(core.liveTable.rowOfKey(3), LiveColumn::CommandState).startsWith(u"发送成功"_qs); }));

    // A family-1 dialog from the live table, its interval below the vehicle's minimum: raised
    // while the lock is on, sent as typed once the server's password has opened it.
    const int minimum = core.registries.FindCarById(3)->reportIntervalSms;
    ASSERT_GT(minimum, 30);
    SelectVehicles(*seat.window.liveTableView(), liveRow, {3});
    // Refreshes the live menu, queues the dialog's answer of a 30-second interval with OK, then
    // triggers CMD01 to open the dialog.
    const auto trackEveryHalfMinute = [&] {
        emit SubMenu(seat.window.liveTableView()->rowMenu(), u"发送指令"_qs)->aboutToShow();
        WhenModal([](QWidget& dialog) {
            auto& form = dynamic_cast<CommandDialog&>(dialog);
            qobject_cast<QSpinBox*>(form.input(u"interval"_qs))->setValue(30);
            form.findChild<QPushButton*>(u"btnOk"_qs)->click();
        });
        action(u"dxBarButton_CMD01"_qs)->trigger();
    };
    trackEveryHalfMinute();
    QAction* lock = action(u"dxbar_dmjg_limitebt"_qs);
    ASSERT_NE(lock, nullptr);
    // The caption 回放间隔[解锁] shows the lock is on, and the first send has its interval raised to the
    // vehicle's minimum.
    EXPECT_EQ(lock->text(), u"回放间隔[解锁]"_qs);
    WhenModal([](QWidget& dialog) {
        // The password is the 8888 the seat passed to setSignIn.
        dialog.findChild<QLineEdit*>(u"pwt"_qs)->setText(u"8888"_qs);
        qobject_cast<QDialog*>(&dialog)->accept();
    });
    lock->trigger();
    EXPECT_EQ(lock->text(), u"回放间隔[锁定]"_qs);
    EXPECT_FALSE(seat.window.commandArea()->lock().IntervalLimitOn());
    trackEveryHalfMinute();

    const QString database = fleet.directory.filePath(u"fleet.db"_qs);
    // The expected order: two CMD06 commands, the raised interval while locked, then 30 as typed
    // once unlocked.
    const QStringList expected = {u"6,0"_qs, u"6,0"_qs, QStringLiteral("1,%1,10").arg(minimum), u"1,30,10"_qs};
    // Waits until at least four commands are recorded, then compares the full list, so an extra or
    // reordered command fails.
    EXPECT_TRUE(PumpUntil([&] { return RecordedCommands(database).size() >= expected.size(); }));
    EXPECT_EQ(RecordedCommands(database), expected);
    // The simulated terminal's own answer follows the server's results.
    EXPECT_TRUE(PumpUntil([&] {
        return core.liveTable.cell(core.liveTable.rowOfKey(3), LiveColumn::CommandState).startsWith(u"定次跟踪:间隔30秒，回传10次["_qs);
    })) << core.liveTable.cell(core.liveTable.rowOfKey(3), LiveColumn::CommandState).toStdString();

    seat.close();
}

// A JT/T 808 terminal is seen, followed, alarmed and commanded as any vehicle: its report and
// alarm reach the tables, the follow's roll call is its location query, and the dispatch text
// chosen in the menu reaches it as a text message whose answer comes into 指令状态.
TEST(EndToEnd, Jt808TerminalIsFollowedAlarmedAndCommanded)
{
    ServedFleet fleet;
    ASSERT_TRUE(fleet.serving());
    const std::unique_ptr<ServerProcess> gpsserver = fleet.gpsServer({u"--jt808-listen"_qs, u"127.0.0.1:0"_qs});
    ASSERT_NE(gpsserver->port(), 0);
    AdminWindow seat(fleet, fleet.appserver.port(), gpsserver->port());
    ASSERT_TRUE(seat.start());
    ClientCore& core = seat.core;

    // Vehicle 2 carries the JT/T 808 model.
    const QString sim = core.registries.FindCarById(2)->simNumber;
    // The terminal connects to the gateway port printed in the server's output. Its number is the
    // SIM number padded with nine leading zeros.
    Jt808TestTerminal terminal(Jt808TestTerminal::gatewayPort(gpsserver->output()), u"000000000"_qs + sim, Jt808Edition::V2019);
    ASSERT_FALSE(terminal.signOn(u"粤A00002"_qs).isEmpty());
    const auto fixAt = [](double latitude, quint32 alarm) {
        Jt808Location location;
        location.alarm = alarm;
        location.status = Jt808Status::AccOn | Jt808Status::Located;
        location.latitude = latitude;
        location.longitude = 113.25;
        location.speed = 92;
        // The fix time is cut to whole seconds in milliseconds.
        location.time = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
        return location;
    };
    // An overspeed alarm in a location report becomes an alarm row for vehicle 2.
    terminal.send(Jt808Id::Location, Jt808LocationBody(fixAt(23.1, Jt808Alarm::Overspeed)));
    ASSERT_TRUE(PumpUntil([&] { return core.alarms.rowCount() > 0; }));
    EXPECT_EQ(core.alarms.record(0).vehicleId, 2);
    EXPECT_EQ(core.alarms.record(0).alarmDescription, u"超速行驶中"_qs);

    auto* plateBox = seat.window.findChild<QComboBox*>(u"dxBar_active_carlist"_qs);
    ASSERT_NE(plateBox, nullptr);
    plateBox->setEditText(u"a00002"_qs);
    emit plateBox->lineEdit()->returnPressed();
    ASSERT_EQ(core.liveTable.rowCount(), 1);
    const std::optional<Jt808Frame> query = terminal.waitFor(Jt808Id::LocationQuery);
    ASSERT_TRUE(query);
    // The answer echoes the query's serial, so the client can pair it with its query and update
    // the command state.
    terminal.send(Jt808Id::LocationAnswer, Jt808LocationAnswerBody({query->header.serial, fixAt(23.456789, 0)}));
    ASSERT_TRUE(PumpUntil([&] { return core.liveTable.cell(0, LiveColumn::CommandState).startsWith(u"位置查询:已回传位置["_qs); }))
        << core.liveTable.cell(0, LiveColumn::CommandState).toStdString();
    // The answer's latitude reaches the record with full precision.
    EXPECT_DOUBLE_EQ(core.registries.FindCarById(2)->position.latitude, 23.456789);

    SelectVehicles(*seat.window.liveTableView(), [&](int row) { return core.liveTable.record(row).vehicleId; }, {2});
    emit SubMenu(seat.window.liveTableView()->rowMenu(), u"发送指令"_qs)->aboutToShow();
    QAction* dispatch = seat.window.findChild<QAction*>(u"dxBarButton_CMD800"_qs);
    ASSERT_NE(dispatch, nullptr);
    ASSERT_TRUE(dispatch->isVisible());
    // For this model the dispatch command is offered and CMD11 is not.
    EXPECT_FALSE(seat.window.findChild<QAction*>(u"dxBarButton_CMD11"_qs)->isVisible());
    WhenModal([](QWidget& dialog) {
        auto& form = dynamic_cast<CommandDialog&>(dialog);
        qobject_cast<QPlainTextEdit*>(form.input(u"content"_qs))->setPlainText(u"请到3号门装货"_qs);
        qobject_cast<QCheckBox*>(form.input(u"tts"_qs))->setChecked(true);
        form.findChild<QPushButton*>(u"btnOk"_qs)->click();
    });
    dispatch->trigger();
    std::optional<Jt808Frame> text;
    ASSERT_TRUE(PumpUntil([&] {
        // Each pass waits briefly for the text message, so the event loop keeps running between
        // tries.
        text = terminal.waitFor(Jt808Id::TextMessage, 10);
        return text.has_value();
    }));
    const Jt808Read<Jt808Text> read = ReadJt808Text(text->body, Jt808Edition::V2019);
    EXPECT_EQ(read.value.text, u"请到3号门装货"_qs);
    // With the speech box checked, the text message carries flags equal to 8.
    EXPECT_EQ(read.value.flags, 8);
    terminal.answer(*text, Jt808Result::Success);
    EXPECT_TRUE(PumpUntil([&] { return core.liveTable.cell(0, LiveColumn::CommandState).startsWith(u"调度信息:终端已收到["_qs); }))
        << core.liveTable.cell(0, LiveColumn::CommandState).toStdString();

    seat.close();
}

// Each report entry opens a window of its own over the chosen vehicles; without a choice, none.
TEST(EndToEnd, ReportsOpenOverTheChosenVehicles)
{
    ServedFleet fleet;
    ASSERT_TRUE(fleet.serving());
    const std::unique_ptr<ServerProcess> gpsserver = fleet.gpsServer();
    ASSERT_NE(gpsserver->port(), 0);
    AdminWindow seat(fleet, fleet.appserver.port(), gpsserver->port());
    ASSERT_TRUE(seat.start());
    auto* list = seat.window.findChild<GridView*>(VehicleGridModel::ViewName);
    ASSERT_NE(list, nullptr);
    const auto entry = [&](const QString& caption) {
        const QList<QAction*> actions = list->rowMenu().actions();
        const auto found = std::find_if(actions.begin(), actions.end(), [&](QAction* action) { return action->text() == caption; });
        return found != actions.end() ? *found : nullptr;
    };
    const auto reports = [&] { return seat.window.findChildren<ReportWindow*>(); };
    ASSERT_NE(entry(u"车辆在线统计"_qs), nullptr);
    ASSERT_NE(entry(u"车辆里程统计"_qs), nullptr);

    list->clearSelection();
    entry(u"车辆在线统计"_qs)->trigger();
    EXPECT_TRUE(reports().isEmpty());

    SelectVehicles(*list, [&](int row) { return seat.core.vehicleGrid.record(row).vehicleId; }, {3, 1});
    entry(u"车辆在线统计"_qs)->trigger();
    entry(u"车辆里程统计"_qs)->trigger();
    const QList<ReportWindow*> opened = reports();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0]->objectName(), u"TReport_Caronline_frm"_qs);
    EXPECT_EQ(opened[1]->objectName(), u"TReport_Carlc_frm"_qs);
    const QAbstractItemModel* grid = opened[0]->findChild<QTableView*>()->model();
    ASSERT_EQ(grid->rowCount(), 2);
    QStringList plates = {grid->index(0, 1).data().toString(), grid->index(1, 1).data().toString()};
    // The report's row order is not fixed, so the plates from column 1 are sorted before the
    // comparison.
    std::sort(plates.begin(), plates.end());
    EXPECT_EQ(plates, (QStringList{u"粤A00001"_qs, u"粤A00003"_qs}));
    // Report windows are closed before the seat, so the close prompt deals only with the main
    // window.
    for (ReportWindow* window : opened) {
        window->close();
    }
    seat.close();
}

} // namespace
