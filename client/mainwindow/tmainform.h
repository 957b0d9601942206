#pragma once

#include "alarmsignals.h"
#include "closesequence.h"
#include "programversion.h"
#include "startupsequence.h"
#include "vehiclelistreload.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class AlarmToolBar;
class ClientCore;
class CommandSender;
class GridCommands;
class GridView;
class LiveTableView;
class MainStatusBar;
class MapPanel;
class MessageArea;
class PlateBox;
class QAction;
class QDockWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class CommandArea;
class QWebEnginePage;
class RunLog;
class HistoryPanel;
class SettingsToolBar;
class SmsPanel;
class VehicleRequests;
class VehicleDetailPanel;
class VehicleListView;

// The monitoring client's main window: it assembles the areas (live table, messages, alarms,
// history, run log, vehicle list, map), the tool bars and menus, and runs the start-up
// sequence when first shown and the close sequence when closed.
class Tmainform final : public QMainWindow, private StartUpView, private CloseView, private VehicleListReloadView {
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("[Tavriko]-GPS车辆监控系统-极速版 V" ORVA_VERSION);

    Tmainform(ClientCore& core, RunLog& log, QWidget* parent = nullptr);
    ~Tmainform() override;

    // What the sign-in put into the window: the user caption, its hint, the version and the
    // password that opens the report-interval lock.
    void setSignIn(const QString& userCaption, const QString& userHint, const QString& versionText,
                   const QString& terminalSetPassword);
    CommandArea* commandArea() const { return m_commandArea; }

    QTabWidget* bottomTabs() const { return m_bottomTabs; }
    LiveTableView* liveTableView() const { return m_liveView; }
    MainStatusBar* mainStatusBar() const { return m_status; }
    // The map dock shows this browser page.
    void showMapPage(QWebEnginePage* page);
    // The views whose layouts are saved, in their order.
    QList<QTableView*> gridViews() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // "轨迹回放", "报警记录" and "操作记录" for the vehicle of a grid's first selected row.
    void addHistoryEntries(GridView& view, const std::function<int(int row)>& vehicleOfRow);
    QAction* hiddenCommand(const QString& caption, const std::function<void()>& command);
    QDockWidget* dock(const QString& title, const QString& name, QWidget* content, Qt::DockWidgetArea area);
    // The first start's shares of the window among the docks.
    void shareDocks();
    void runStartUp();
    void openNetworkSettings();
    void setUpAlarmSignals();
    void soundTick();
    void blinkTick();
    void followAlarmRow(int row);

    // StartUpView
    void showProgress(bool visible) override;
    void setProgress(int percent) override;
    void resetTables() override;
    void initialiseMap() override;
    void applyUserRights(bool administrator) override;
    void buildVehicleList() override;
    void startTimers() override;
    // CloseView
    void saveLayouts() override;
    // VehicleListReloadView
    bool reloadEnabled() const override;
    void setReloadEnabled(bool enabled) override;
    void showFirstVehicle() override;
    void tellReloadFailed() override;
    QWidget* vehicleListPage();
    // The detail panel with the SMS panel and the vehicle requests under it.
    QWidget* vehicleDetailPage();

    QString layoutPath(const QTableView& view) const;
    void stopEverything();

    ClientCore& m_core;
    StartUpSequence m_startUp;
    CloseSequence m_close;
    VehicleListReload m_reload;
    MainStatusBar* m_status;
    QTabWidget* m_bottomTabs;
    QTabWidget* m_leftTabs;
    LiveTableView* m_liveView;
    GridView* m_alarmView;
    MessageArea* m_messages;
    HistoryPanel* m_history;
    GridView* m_historyView;
    VehicleListView* m_vehicleListView;
    QPushButton* m_reloadButton;
    VehicleDetailPanel* m_detailPanel;
    std::unique_ptr<VehicleRequests> m_requests;
    SmsPanel* m_smsPanel = nullptr;
    GridCommands* m_gridCommands;
    std::unique_ptr<CommandSender> m_commands;
    CommandArea* m_commandArea;
    MapPanel* m_mapPanel;
    QTableView* m_pointView;
    QDockWidget* m_mapDock;
    QDockWidget* m_vehicleDock;
    QDockWidget* m_monitorDock;
    SettingsToolBar* m_settings;
    PlateBox* m_plateBox;
    QAction* m_initialise;
    QAction* m_trimMemory;
    QTimer m_logonTimer;
    QTimer m_memoryTimer;
    AlarmToolBar* m_alarmToolBar;
    AlarmSignals m_alarmSignals;
    QTimer m_alarmSoundTimer;
    QTimer m_alarmBlinkTimer;
    QTimer m_alarmRateTimer;
    bool m_alarmIconLit = false;
    bool m_closing = false;
    bool m_docksShared = false;
};
