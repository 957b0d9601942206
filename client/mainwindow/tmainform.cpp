/*
 * Builds the monitoring client's main window on a shared ClientCore. The constructor creates every
 * area, dock, tool bar and menu, and points the core's monitor, map bridge and history callbacks
 * at these widgets. The window is also the view for the start-up, close and reload sequences,
 * which reach the widgets only through its overrides. The first show arms a short single-shot
 * timer that triggers the hidden "初始化" action, which runs the start-up; the start-up ends by
 * starting the memory and alarm timers. Closing asks the close sequence, then stops timers,
 * supervision, sound and the link.
 */
#include "tmainform.h"

#include "aboutdialog.h"
#include "alarmhandling.h"
#include "alarmhandlingmenu.h"
#include "alarmtoolbar.h"
#include "clientcore.h"
#include "clock.h"
#include "commandarea.h"
#include "commandsender.h"
#include "datetimetext.h"
#include "gridcommands.h"
#include "gridlayout.h"
#include "livetableview.h"
#include "mainstatusbar.h"
#include "mappanel.h"
#include "ownermessagedialog.h"
#include "maptypes.h"
#include "messagearea.h"
#include "networksettingsdialog.h"
#include "passwordchangedialog.h"
#include "platebox.h"
#include "prompter.h"
#include "reportentries.h"
#include "runlog.h"
#include "runlogview.h"
#include "historypanel.h"
#include "settingstoolbar.h"
#include "smspanel.h"
#include "sound.h"
#include "sysconfig.h"
#include "vehicledetailpanel.h"
#include "vehiclelistsettingsdialog.h"
#include "vehiclelistview.h"
#include "vehiclerequests.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Index of "报警记录", the second tab added to the bottom tabs; the blinking icon is set through it.
constexpr int AlarmTab = 1;
constexpr int BlinkIntervalMs = 500;
constexpr int AlarmRateIntervalMs = 1200;
// Sound timer interval used when the configured alarm sound length is zero or below.
constexpr int DefaultSoundMs = 1200;

// The alarm tab's two faces: lit while alarms come in, dark otherwise.
QIcon alarmIcon(const QColor& colour)
{
    // A transparent 16-pixel square with an antialiased 12-pixel circle inset by 2, outlined in
    // the colour darkened to two thirds of its brightness.
    QPixmap face(16, 16);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(face);
}

} // namespace

// Members initialise in the header's declaration order, which puts m_history before m_historyView,
// m_commands before m_commandArea and m_mapPanel before m_pointView; each later initialiser
// dereferences the earlier member, so the declarations must keep that order.
Tmainform::Tmainform(ClientCore& core, RunLog& log, QWidget* parent)
    : QMainWindow(parent)
    , m_core(core)
    , m_startUp(core, *this)
    , m_close(core, *this)
    , m_reload(core, *this)
    , m_status(new MainStatusBar)
    , m_bottomTabs(new QTabWidget)
    , m_leftTabs(new QTabWidget)
    , m_liveView(new LiveTableView(core.liveTable, core.monitor))
    , m_alarmView(new GridView(core.alarms))
    , m_messages(new MessageArea(core.messages))
    , m_history(new HistoryPanel({core.historyQuery, core.history, core.historyLog, core.historyBatches, core.playback}, core.config,
                                 core.registries, core.clock))
    , m_historyView(&m_history->view())
    , m_vehicleListView(new VehicleListView(core.vehicleGrid, core.registries, core.monitor))
    , m_reloadButton(new QPushButton(QStringLiteral("刷新车辆资料")))
    , m_detailPanel(new VehicleDetailPanel(core.registries, core.prompter, core.link, core.dm.UserType,
                                           [&core](const QString& number, qsizetype position) {
                                               // Lets the detail panel have the vehicle list's row
                                               // at a position rewritten from the current vehicle
                                               // registry.
                                               core.vehicleGrid.RefreshVehicleRow(core.registries.vehicles, number, position);
                                           }))
    , m_gridCommands(new GridCommands(core.prompter, Caption, this))
    , m_commands(std::make_unique<CommandSender>(core.registries, core.link, core.prompter))
    , m_commandArea(new CommandArea({core.dm.CommandCatalogue, core.registries, *m_commands, core.link, core.prompter, core.clock,
                                     core.flags, core.config},
                                    [&core](TCarInfo& car) { core.liveTable.AddToLiveTable(car); }, *this))
    , m_mapPanel(new MapPanel(core.config, core.mapBridge, core.geo, core.points, core.pointGrid,
                              QDir(core.programDirectory).filePath(MapPagesFolder)))
    , m_pointView(&m_mapPanel->pointView())
    , m_settings(new SettingsToolBar(core.config, QDir(core.programDirectory).filePath(QStringLiteral("skins"))))
    , m_plateBox(new PlateBox(core.monitor, core.registries))
{
    setObjectName(QStringLiteral("Tmainform"));
    setWindowTitle(Caption);
    setStatusBar(m_status);
    m_core.liveTable.setMovingColour(SettingsColour(m_core.config.car_active_xingshi_color, Qt::cyan));

    m_bottomTabs->setObjectName(QStringLiteral("BottomPageControl"));
    // The order fixes indices used elsewhere: tab 1 is the alarm tab that blinks, and
    // applyUserRights hides tabs 1 and 2 from operators.
    m_bottomTabs->addTab(m_liveView, QStringLiteral("监控信息"));
    m_bottomTabs->addTab(m_alarmView, QStringLiteral("报警记录"));
    m_bottomTabs->addTab(m_messages, QStringLiteral("接收信息"));
    m_bottomTabs->addTab(m_history, QStringLiteral("历史记录"));
    m_bottomTabs->addTab(new RunLogView(log), QStringLiteral("运行日志"));

    // vehicleDetailPage runs here, after m_detailPanel exists, because it builds the vehicle
    // requests and the SMS panel from that panel; m_smsPanel stays null until then.
    m_leftTabs->addTab(vehicleListPage(), QStringLiteral("车辆列表"));
    m_leftTabs->addTab(vehicleDetailPage(), QStringLiteral("车辆信息"));

    // An empty, hidden central widget leaves the whole window to the three docks.
    setCentralWidget(new QWidget);
    centralWidget()->hide();
    m_vehicleDock = dock(QStringLiteral("车辆列表"), QStringLiteral("VehicleListDock"), m_leftTabs, Qt::LeftDockWidgetArea);
    m_mapDock = dock(QStringLiteral("电子地图"), QStringLiteral("MapDock"), m_mapPanel, Qt::RightDockWidgetArea);
    m_monitorDock = dock(QStringLiteral("车辆监控信息"), QStringLiteral("MonitorDock"), m_bottomTabs, Qt::RightDockWidgetArea);
    // Stacks the monitor dock under the map in the right area; shareDocks sets their proportions
    // after the first show.
    splitDockWidget(m_mapDock, m_monitorDock, Qt::Vertical);

    auto* vehicles = addToolBar(QStringLiteral("车辆"));
    vehicles->setObjectName(QStringLiteral("VehicleToolBar"));
    vehicles->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    vehicles->addWidget(new QLabel(QStringLiteral("录入车牌号:")));
    vehicles->addWidget(m_plateBox);
    vehicles->addAction(m_commandArea->lockButton());
    addToolBar(m_settings);
    addToolBarBreak();
    auto* mapSettings = new MapSettingsToolBar(core.config);
    connect(mapSettings, &MapSettingsToolBar::mapSwitchedOn, this, [this] { m_core.mapBridge.MapSwitchedOn(); });
    addToolBar(mapSettings);
    // Created before setUpAlarmSignals, which connects to its soundChanged, and before the alarm
    // view's row menu takes its settings menu.
    m_alarmToolBar = new AlarmToolBar(core.config, core.alarmReception);
    addToolBarBreak();
    addToolBar(m_alarmToolBar);
    // buildMenus must come before the timer connections at the end, because it creates
    // m_initialise and m_trimMemory, which those timers trigger.
    buildMenus();
    setUpAlarmSignals();
    // The reload sequence empties the alarm reception's buffers through this hook.
    m_reload.emptyAlarmBuffers = [this] { m_core.alarmReception.EmptyBuffers(); };
    connect(m_alarmView, &GridView::modelRowActivated, this, &Tmainform::followAlarmRow);

    // Goes through the reload button's click, so the row menu entry and the button run the same
    // reload handler.
    m_vehicleListView->rowMenu().addAction(QStringLiteral("重新载入车辆信息"), m_reloadButton, &QPushButton::click);
    // The hooks give alarm handling the window's panels: the third puts a text into the SMS panel
    // and turns the left tabs to index 1, the detail page that holds it.
    auto* alarmHandling = new AlarmHandling(
        core.alarms, core.registries, core.link, *m_commands, core.config, core.clock, core.prompter, core.eventLoop,
        {[this](TCarInfo& car) { m_core.liveTable.AddToLiveTable(car); },
         [this](const TCarInfo& car) { m_detailPanel->ShowVehicleDetail(car); },
         [this](const QString& text) {
             m_smsPanel->setText(text);
             m_leftTabs->setCurrentIndex(1);
         },
         [this](const QString& terminal, const QString& text) { m_core.business.SendOperationNote(terminal, text); }},
        this);
    new AlarmHandlingMenu(*m_alarmView, *alarmHandling, this);
    // The vehicle list's columns are the set of "车辆列表设置"; the header's chooser edits it.
    connect(m_vehicleListView, &GridView::columnShownChanged, this, [this](int column, bool shown) {
        // Only a column whose field lies from 0 to FieldCount - 1 changes the setting; any other
        // column is ignored.
        const int field = VehicleGridModel::fieldOfColumn(column);
        if (field >= 0 && field < FieldCount) {
            m_core.config.ShowCarInfoType.set(size_t(field), shown);
        }
    });
    m_alarmView->rowMenu().addMenu(m_alarmToolBar->settingsMenu(m_alarmView));
    // Turn a model row of each grid into the vehicle id its record holds, for the command and
    // report entries.
    const auto vehicleOfListRow = [this](int row) -> std::optional<int> { return m_core.vehicleGrid.record(row).vehicleId; };
    const auto vehicleOfLiveRow = [this](int row) -> std::optional<int> { return m_core.liveTable.record(row).vehicleId; };
    m_commandArea->addTo(*m_vehicleListView, vehicleOfListRow, true);
    m_commandArea->addTo(*m_liveView, vehicleOfLiveRow, false);
    m_commandArea->addQuickCommands(*m_liveView, vehicleOfLiveRow);
    const ReportServices reports{core.dm, core.eventLoop, core.prompter, core.clock};
    AddReportEntries(
        *m_vehicleListView,
        [this](int row) -> std::optional<Tcar_dianming_list> {
            const VehicleGridRow& record = m_core.vehicleGrid.record(row);
            // A row whose record has no car object gives an empty plate.
            return Tcar_dianming_list{QString::number(record.vehicleId), record.car != nullptr ? record.car->plate : QString()};
        },
        reports, *this);
    AddReportEntries(
        *m_liveView,
        [this](int row) -> std::optional<Tcar_dianming_list> {
            const LiveRow& record = m_core.liveTable.record(row);
            return Tcar_dianming_list{QString::number(record.vehicleId), record.plate};
        },
        reports, *this);
    m_core.monitor.showVehicleListPanel = [this] { m_vehicleDock->show(); };
    // The map bridge gets the history chooser's trimmed plate only in replay mode, and no vehicle
    // otherwise.
    m_core.mapBridge.hooks.replayVehicle = [this]() -> std::optional<QString> {
        if (!m_core.flags.ReplayMode) {
            return std::nullopt;
        }
        return m_history->chooserPlate().trimmed();
    };
    addHistoryEntries(*m_vehicleListView, [this](int row) { return m_core.vehicleGrid.record(row).vehicleId; });
    addHistoryEntries(*m_liveView, [this](int row) { return m_core.liveTable.record(row).vehicleId; });
    // Every grid except the point view gets the shared grid commands.
    const QList<GridView*> grids = {m_vehicleListView, m_liveView, m_alarmView, m_messages->view(), m_historyView};
    for (GridView* view : grids) {
        m_gridCommands->adopt(*view);
    }
    m_history->addClearEntry();
    // Picking a vehicle in the history goes through the monitor callbacks, which the next lines
    // and the list panel hook above set to this window's panels.
    m_history->vehicleChosen = [this](const TCarInfo& car) {
        m_core.monitor.focusInVehicleList(car);
        m_core.monitor.ShowVehicleDetail(car);
        m_core.monitor.showVehicleListPanel();
    };
    m_core.monitor.ShowVehicleDetail = [this](const TCarInfo& car) { m_detailPanel->ShowVehicleDetail(car); };
    m_core.monitor.focusInVehicleList = [this](const TCarInfo& car) { m_vehicleListView->focusVehicle(car); };
    connect(&m_core.supervisor, &LinkSupervisor::statusChanged, m_status, &MainStatusBar::setLinkStatus);
    connect(&m_core.supervisor, &LinkSupervisor::logOnAnswered, m_status, &MainStatusBar::setLogOnAnswer);
    // A 100 ms single-shot delay between showing the window and pressing "初始化", so the show
    // completes and the event loop runs before the start-up.
    m_logonTimer.setSingleShot(true);
    m_logonTimer.setInterval(100);
    connect(&m_logonTimer, &QTimer::timeout, m_initialise, &QAction::trigger);
    m_memoryTimer.setInterval(MemoryTrimmer::CheckIntervalMs);
    connect(&m_memoryTimer, &QTimer::timeout, m_trimMemory, &QAction::trigger);
    // Fills the primary screen's available area; without a primary screen the default geometry
    // stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
}

Tmainform::~Tmainform()
{
    // Runs even when a close has already stopped everything, so a window destroyed without closing
    // still stops its timers and drops the link.
    stopEverything();
}

QWidget* Tmainform::vehicleDetailPage()
{
    // The requests work on the detail panel's detail and reach the live table, the map, operation
    // notes, the message dialog and the vehicle list only through these hooks.
    m_requests = std::make_unique<VehicleRequests>(
        m_detailPanel->detail(), m_core.registries.vehicles, m_core.alarms, m_core.link, m_core.prompter, m_core.config,
        VehicleRequestHooks{[this](TCarInfo& car) { m_core.liveTable.AddToLiveTable(car); },
                            [this](const QString& plate) { m_core.mapBridge.SetActiveVehicle(plate); },
                            [this](const QString& terminal, const QString& text) { m_core.business.SendOperationNote(terminal, text); },
                            [this] { return Tcar_msg_dialog_frm::Ask(this); },
                            [this](const QString& number, qsizetype position) {
                                m_core.vehicleGrid.RefreshVehicleRow(m_core.registries.vehicles, number, position);
                            }});
    m_smsPanel = new SmsPanel(*m_requests);
    m_smsPanel->reset(m_core.config.SMSCenter);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the detail panel the spare height, and the SMS panel keeps its own size.
    layout->addWidget(m_detailPanel, 1);
    layout->addWidget(m_smsPanel);
    return page;
}

QWidget* Tmainform::vehicleListPage()
{
    m_reloadButton->setObjectName(QStringLiteral("RefreshVehicleList"));
    connect(m_reloadButton, &QPushButton::clicked, this, [this] { m_reload.Run(); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_reloadButton);
    bar->addStretch();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_vehicleListView);
    return page;
}

QDockWidget* Tmainform::dock(const QString& title, const QString& name, QWidget* content, Qt::DockWidgetArea area)
{
    auto* panel = new QDockWidget(title, this);
    panel->setObjectName(name);
    panel->setWidget(content);
    addDockWidget(area, panel);
    return panel;
}

void Tmainform::buildMenus()
{
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统"));
    system->addAction(QStringLiteral("车辆列表设置"), this, [this] {
        VehicleListSettingsDialog(m_core.config, m_core.configPath(), this).exec();
    });
    system->addAction(QStringLiteral("网络设置"), this, &Tmainform::openNetworkSettings);
    system->addAction(QStringLiteral("修改密码"), this, [this] { PasswordChangeDialog(m_core.dm, m_core.prompter, this).exec(); });
    // The menu's trim uses trimOnRequest, while the hidden "内存清理" action that the memory timer
    // triggers uses trimWhenDue.
    system->addAction(QStringLiteral("清理内存"), this, [this] { m_core.trimmer.trimOnRequest(); });
    system->addSeparator();
    system->addAction(QStringLiteral("退出"), this, &QWidget::close);
    QMenu* view = menuBar()->addMenu(QStringLiteral("视图"));
    view->addAction(QStringLiteral("电子地图栏"), this, [this] { m_mapDock->show(); });
    view->addAction(QStringLiteral("车辆列表栏"), this, [this] { m_vehicleDock->show(); });
    view->addAction(QStringLiteral("车辆监控信息栏"), this, [this] { m_monitorDock->show(); });
    menuBar()->addMenu(QStringLiteral("帮助"))->addAction(QStringLiteral("关于 TavrikoGPS系统"), this, [this] {
        AboutDialog(m_status->versionText(), this).exec();
    });

    // Pressed by timers and by the start-up; in no menu.
    m_initialise = hiddenCommand(QStringLiteral("初始化"), [this] { runStartUp(); });
    hiddenCommand(QStringLiteral("连接"), [this] { m_core.supervisor.connectCommand(); });
    hiddenCommand(QStringLiteral("断开"), [this] { m_core.supervisor.disconnectCommand(); });
    hiddenCommand(QStringLiteral("心跳包"), [this] { m_core.supervisor.heartbeatCommand(); });
    hiddenCommand(QStringLiteral("在线检测"), [this] { m_core.supervisor.linkCheckCommand(); });
    m_trimMemory = hiddenCommand(QStringLiteral("内存清理"), [this] { m_core.trimmer.trimWhenDue(); });
}

void Tmainform::addHistoryEntries(GridView& view, const std::function<int(int row)>& vehicleOfRow)
{
    // The query type each entry prepares; -1 keeps a track type and makes a record type "模糊".
    static const std::pair<const char16_t*, int> Entries[] = {{u"轨迹回放", -1}, {u"报警记录", 4}, {u"操作记录", 3}};
    view.rowMenu().addSeparator();
    for (const auto& [caption, type] : Entries) {
        // The view is captured by reference and vehicleOfRow by copy, because the entry is
        // triggered after this call has returned.
        view.rowMenu().addAction(QString::fromUtf16(caption), this, [this, &view, vehicleOfRow, queryType = type] {
            const int row = view.firstSelectedModelRow();
            // Nothing happens when no row is selected or the id matches no known vehicle.
            const TCarInfo* car = row >= 0 ? m_core.registries.FindCarById(vehicleOfRow(row)) : nullptr;
            if (!car) {
                return;
            }
            // The history tab is brought forward before the query is prepared for the vehicle.
            m_bottomTabs->setCurrentWidget(m_history);
            m_history->prepareQuery(*car, queryType);
        });
    }
}

QAction* Tmainform::hiddenCommand(const QString& caption, const std::function<void()>& command)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(caption);
    connect(action, &QAction::triggered, this, command);
    // Added to the window and to no menu; timers and other code trigger it.
    addAction(action);
    return action;
}

void Tmainform::setUpAlarmSignals()
{
    m_bottomTabs->setTabIcon(AlarmTab, alarmIcon(Qt::lightGray));
    // Reads the configured sound length: 0 or a negative value gives 1200 ms, and 3000 gives 3000
    // ms.
    const auto soundLength = [this] {
        const int length = m_core.config.numberOf(&SysConfig::alarm_sound_SpinEdit);
        return length > 0 ? length : DefaultSoundMs;
    };
    m_alarmSoundTimer.setInterval(soundLength());
    connect(&m_alarmSoundTimer, &QTimer::timeout, this, &Tmainform::soundTick);
    m_alarmBlinkTimer.setInterval(BlinkIntervalMs);
    connect(&m_alarmBlinkTimer, &QTimer::timeout, this, &Tmainform::blinkTick);
    m_alarmRateTimer.setInterval(AlarmRateIntervalMs);
    connect(&m_alarmRateTimer, &QTimer::timeout, this, [this] {
        // Every 1200 ms the alarm counter goes to AlarmSignals, and the status bar shows its
        // result as the alarm rate.
        m_status->setAlarmRate(m_alarmSignals.rateTick(m_core.alarmReception.alarmCounter()));
    });
    // Map and address line counts go to the status bar with the time they changed, taken from the
    // core's clock.
    connect(&m_core.mapPipeline, &MapPipeline::mapCountsChanged, this, [this](qsizetype lines, qsizetype activeLines) {
        m_status->setLineCounts(MainStatusBar::MapLines, lines, activeLines, DateTimeText::formatDateTime(m_core.clock.now()));
    });
    connect(&m_core.mapPipeline, &MapPipeline::addressCountsChanged, this, [this](qsizetype lines, qsizetype activeLines) {
        m_status->setLineCounts(MainStatusBar::AddressLines, lines, activeLines, DateTimeText::formatDateTime(m_core.clock.now()));
    });
    connect(m_status, &MainStatusBar::addressPaneDoubleClicked, this, [this] { m_core.geo.LoadAddressPage(); });
    connect(m_alarmToolBar, &AlarmToolBar::soundChanged, this, [this, soundLength] {
        m_alarmSoundTimer.setInterval(soundLength());
        // A sound that is switched off stops at once instead of at the next tick.
        if (m_core.config.alarm_sound != SwitchOn) {
            StopSound();
        }
    });
}

void Tmainform::soundTick()
{
    // The sound is stopped on every tick and started again only when AlarmSignals says it plays,
    // so switching it off or a quiet spell ends it within one interval.
    const bool plays = m_alarmSignals.soundTick(m_core.alarmReception.lastAlarmTime(), m_core.config.alarm_sound == SwitchOn);
    StopSound();
    if (plays) {
        PlaySoundLoop(QDir(m_core.programDirectory).filePath(QStringLiteral("sound/warn.wav")));
    }
}

void Tmainform::blinkTick()
{
    const bool blinking = m_alarmSignals.blinking(m_core.alarmReception.lastAlarmTime());
    // While blinking, the icon alternates every 500 ms: dark, lit, dark; once blinking ends it
    // stays dark, whatever it was before.
    m_alarmIconLit = blinking && !m_alarmIconLit;
    m_bottomTabs->setTabIcon(AlarmTab, alarmIcon(m_alarmIconLit ? QColor(0xE0, 0x20, 0x20) : QColor(Qt::lightGray)));
}

void Tmainform::followAlarmRow(int row)
{
    const int selected = m_alarmView->firstSelectedModelRow();
    // The first selected row wins over the activated one; the activated row is followed only when
    // nothing is selected.
    const int followed = selected >= 0 ? selected : row;
    TCarInfo* car = m_core.registries.FindCarById(m_core.alarms.record(followed).vehicleId);
    if (car == nullptr) {
        return;
    }
    m_core.monitor.followFromList(*car);
    // Rewrites the row's serial, 1-based so row 0 shows 1, and its vehicle columns from the
    // current vehicle record.
    m_core.alarms.change(followed, [followed, car](AlarmRow& shown) {
        shown.serial = followed + 1;
        AlarmTableModel::writeVehicleColumns(shown, *car);
    });
}

void Tmainform::openNetworkSettings()
{
    NetworkSettingsDialog dialog(m_core.config, m_core.configPath(), m_core.prompter, this);
    if (dialog.exec() == QDialog::Accepted) {
        // Only an accepted dialog aims the link again, with the version text from the status bar.
        m_core.aimLink(m_status->versionText());
    }
}

void Tmainform::setSignIn(const QString& userCaption, const QString& userHint, const QString& versionText,
                          const QString& terminalSetPassword)
{
    m_commandArea->signedIn(terminalSetPassword);
    m_status->setUser(userCaption, userHint);
    m_status->setVersion(versionText);
    m_core.aimLink(versionText);
}

QList<QTableView*> Tmainform::gridViews() const
{
    // The vehicle list, the live, alarm, history and message tables and the point view;
    // saveLayouts stores one file per view.
    return {m_vehicleListView, m_liveView, m_alarmView, m_historyView, m_messages->view(), m_pointView};
}

void Tmainform::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_docksShared) {
        // Set before the deferred call, so later shows never share the docks again.
        m_docksShared = true;
        // Once the window has its final size.
        QTimer::singleShot(0, this, &Tmainform::shareDocks);
    }
    // Every show until the start-up has run arms the timer, unless a press is already pending.
    if (!m_core.started && !m_logonTimer.isActive()) {
        m_logonTimer.start();
    }
}

void Tmainform::shareDocks()
{
    // The map and the live table are what a dispatcher watches most.
    resizeDocks({m_vehicleDock, m_mapDock}, {width() * 22 / 100, width() * 78 / 100}, Qt::Horizontal);
    // For a 1000 by 800 window the list gets 220 and the map 780 wide, and the map and the monitor
    // get 384 and 416 high; integer division can lose a pixel.
    resizeDocks({m_mapDock, m_monitorDock}, {height() * 48 / 100, height() * 52 / 100}, Qt::Vertical);
}

void Tmainform::runStartUp()
{
    // A second press while it runs does nothing.
    if (!m_initialise->isEnabled()) {
        return;
    }
    // Disabled for the whole run and enabled again afterwards, since Run logs a std::exception
    // instead of passing it on.
    m_initialise->setEnabled(false);
    m_startUp.Run();
    m_initialise->setEnabled(true);
}

void Tmainform::showProgress(bool visible)
{
    m_status->showProgress(visible);
}

void Tmainform::setProgress(int percent)
{
    m_status->setProgress(percent);
}

QString Tmainform::layoutPath(const QTableView& view) const
{
    // One layout file per view, named from this window's and the view's object names under the
    // core's layout directory.
    return GridLayout::FileName(m_core.layoutDirectory(), objectName(), view.objectName());
}

void Tmainform::resetTables()
{
    // The vehicle list is left out here; buildVehicleList restores its layout once its columns are
    // known.
    const QList<QTableView*> views = {m_liveView, m_alarmView, m_historyView, m_messages->view(), m_pointView};
    for (QTableView* view : views) {
        GridLayout::Restore(*view, layoutPath(*view));
    }
}

void Tmainform::initialiseMap()
{
    m_mapPanel->initialise();
}

void Tmainform::showMapPage(QWebEnginePage* page)
{
    m_mapPanel->showPage(page);
}

void Tmainform::applyUserRights(bool administrator)
{
    m_detailPanel->setUserType(m_core.dm.UserType);
    m_smsPanel->setSendEnabled(administrator);
    m_core.alarmReception.userType = m_core.dm.UserType;
    m_history->setRecordQueriesAllowed(m_core.dm.UserType < 2);
    m_commandArea->HideCommandMenus();
    if (!administrator) {
        // An operator also has alarm receiving switched off on the tool bar.
        m_alarmToolBar->switchOffReceiving();
    }
    // Index 1 on the left is the detail page, and 1 and 2 at the bottom are the alarm and received
    // message tabs.
    m_leftTabs->setTabVisible(1, administrator);
    m_bottomTabs->setTabVisible(1, administrator);
    m_bottomTabs->setTabVisible(2, administrator);
}

void Tmainform::buildVehicleList()
{
    // Each progress report also pumps the core's event loop, so events are handled while the grid
    // builds.
    m_core.vehicleGrid.BuildVehicleGrid(m_core.registries.vehicles, m_core.config.ShowCarInfoType, [this](int percent) {
        m_status->setProgress(percent);
        m_core.eventLoop.pump();
    });
    // "车辆列表设置" decides which columns show; the layout keeps their widths and order.
    m_vehicleListView->showColumns(m_core.config.ShowCarInfoType);
    // Restored after showColumns; Kept leaves the visibility set just above in place.
    GridLayout::Restore(*m_vehicleListView, layoutPath(*m_vehicleListView), GridLayout::Visibility::Kept);
}

bool Tmainform::reloadEnabled() const
{
    return m_reloadButton->isEnabled();
}

void Tmainform::setReloadEnabled(bool enabled)
{
    m_reloadButton->setEnabled(enabled);
}

void Tmainform::tellReloadFailed()
{
    // Shown with a warning icon and an Ok button; the list keeps its data from before the reload.
    m_core.prompter.messageBox(u"刷新车辆资料失败，车辆列表保持刷新前的资料！"_qs, u"提示"_qs, PromptIcon::Warning, PromptButtons::Ok);
}

void Tmainform::showFirstVehicle()
{
    if (m_core.registries.vehicles.isEmpty()) {
        m_detailPanel->detail().clearVehicleNumber();
        return;
    }
    // The first row as the list shows it, which keeps the user's sort and grouping.
    for (int row = 0; row < m_vehicleListView->model()->rowCount(); ++row) {
        // Rows whose model row maps to no vehicle are skipped, and only the first vehicle row is
        // shown and selected.
        if (const TCarInfo* car = m_core.vehicleGrid.vehicleAt(m_vehicleListView->modelRow(row))) {
            m_detailPanel->ShowVehicleDetail(*car);
            m_vehicleListView->selectRow(row);
            break;
        }
    }
    m_vehicleListView->setFocus();
}

void Tmainform::startTimers()
{
    m_status->setLinkStatus(QString(), QString());
    m_memoryTimer.start();
    m_alarmSoundTimer.start();
    m_alarmBlinkTimer.start();
    m_alarmRateTimer.start();
    // Monitoring starts with finding a vehicle.
    m_plateBox->setFocus();
}

void Tmainform::saveLayouts()
{
    for (const QTableView* view : gridViews()) {
        GridLayout::Save(*view, layoutPath(*view));
    }
}

void Tmainform::closeEvent(QCloseEvent* event)
{
    // The close sequence is asked only once; after it agrees, m_closing lets any later close pass
    // without asking.
    if (!m_closing && !m_close.CloseRequested()) {
        event->ignore();
        return;
    }
    m_closing = true;
    // Stops the timers and the link before the window accepts the close.
    stopEverything();
    event->accept();
}

void Tmainform::stopEverything()
{
    m_logonTimer.stop();
    m_memoryTimer.stop();
    m_alarmSoundTimer.stop();
    m_alarmBlinkTimer.stop();
    m_alarmRateTimer.stop();
    m_core.supervisor.stop();
    StopSound();
    m_core.alarmLog.CloseAlarmLog();
    m_core.positions.activecar_lastgpstime_index.clear();
    m_core.link.Disconnect();
}
