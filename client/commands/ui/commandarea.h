#pragma once

#include "commanddialoghost.h"
#include "commanddispatch.h"
#include "commandmenus.h"
#include "intervallock.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>

class Clock;
class CommandSender;
class GridView;
class LinkSender;
class Prompter;
struct MonitorFlags;
struct SysConfig;
class QAction;
class QMenu;
class QWidget;
struct CommandCatalogueLists;

// What the command area works with.
struct CommandAreaServices {
    const CommandCatalogueLists& catalogue;
    const Registries& registries;
    CommandSender& sender;
    LinkSender& link;
    Prompter& prompter;
    const Clock& clock;
    const MonitorFlags& flags;
    SysConfig& config;
};

// The terminal commands of the main window: "发送指令" with its five groups, the roll call and
// the paced roll call in the grids' row menus, the live table's quick commands, the parameter
// dialogs and the report-interval lock button.
class CommandArea final : public QObject {
    Q_OBJECT

public:
    // The vehicle number of a grid's model row, nothing when the row has none.
    using VehicleOfRow = std::function<std::optional<int>(int row)>;

    CommandArea(const CommandAreaServices& services, std::function<void(TCarInfo&)> addToLiveTable, QWidget& window);
    ~CommandArea() override;

    // "发送指令", "点名呼叫", "间隔点名" and "从文件导入列表" in the grid's row menu; isVehicleList: the full vehicle list.
    void addTo(GridView& view, const VehicleOfRow& vehicleOfRow, bool isVehicleList);
    // "监控软快捷指令": the five quick commands, whatever the rights.
    void addQuickCommands(GridView& view, const VehicleOfRow& vehicleOfRow);

    // At sign-in: the lock on, with the server's terminal-setting password.
    void signedIn(const QString& terminalSetPassword);
    void HideCommandMenus();
    QAction* lockButton() const { return m_lockButton; }
    const IntervalLock& lock() const { return m_lock; }

private:
    QList<std::optional<int>> selectedNumbers(const GridView& view, const VehicleOfRow& vehicleOfRow) const;
    // "间隔点名" for the grid's selected rows, in a window of its own.
    void startRollCall(GridView& view, const VehicleOfRow& vehicleOfRow);
    // "从文件导入列表", in a window of its own.
    void openImportRollCall();
    // Shows a roll-call window over the middle of the main window.
    void showCentred(QWidget* window);
    // Shows the entries and groups as the menus' state has them.
    void showMenus();
    void showLock();

    CommandAreaServices m_services;
    std::function<void(TCarInfo&)> m_addToLiveTable;
    QWidget& m_window;
    CommandMenus m_menus;
    CommandDialogHost m_dialogs;
    CommandDispatch m_dispatch;
    IntervalLock m_lock;
    QList<QAction*> m_entries;
    QList<std::array<QMenu*, CommandGroupCount>> m_groupMenus;
    QAction* m_lockButton;
};
