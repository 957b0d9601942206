/*
 * Wires terminal commands into grid row menus and the lock button. One QAction per catalogue entry
 * is made once and shared by every grid's group submenus. When a menu opens, CommandMenus is
 * rebuilt from the selected vehicle numbers, and showMenus then copies captions, hints and
 * visibility onto those actions and groups. Each roll-call request makes a new pacing object in
 * its own window, centred over the main window. The lock's state drives the lock button and is
 * handed to the parameter dialogs' OK handler.
 */
#include "commandarea.h"

#include "gridview.h"
#include "gridmodel.h"
#include "importrollcall.h"
#include "importrollcallwindow.h"
#include "intervalrollcall.h"
#include "passworddialog.h"
#include "registries.h"
#include "rollcallwindow.h"
#include "textutil.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

namespace {

// A padlock, shut while the lock is on.
QIcon lockIcon(bool shut)
{
    QPixmap face(16, 16);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.6));
    // When shut, the shackle sits lower and its right leg is drawn too; the open one has only its
    // left leg.
    painter.drawArc(QRectF(4, shut ? 1.5 : -0.5, 8, 9), 0, 180 * 16);
    painter.drawLine(QPointF(4, shut ? 6 : 4), QPointF(4, 8));
    if (shut) {
        painter.drawLine(QPointF(12, 6), QPointF(12, 8));
    }
    painter.setBrush(shut ? QColor(0xD0, 0x90, 0x20) : QColor(0x60, 0xB0, 0x60));
    painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
    return QIcon(face);
}

} // namespace

CommandArea::CommandArea(const CommandAreaServices& services, std::function<void(TCarInfo&)> addToLiveTable, QWidget& window)
    : QObject(&window)
    , m_services(services)
    , m_addToLiveTable(std::move(addToLiveTable))
    , m_window(window)
    , m_menus(services.catalogue, services.registries)
    , m_dialogs(window, services.clock,
                [this](const CommandForm& form, const QList<int>& vehicleIds) {
                    // The lock is read when OK is pressed, so a toggle made while a dialog is open
                    // applies to that dialog.
                    return form.btnOkClick(vehicleIds, m_services.registries, m_services.sender, m_lock.IntervalLimitOn(),
                                           m_services.prompter);
                })
    , m_dispatch(m_menus, services.registries, services.sender, m_dialogs, m_addToLiveTable)
    , m_lock(services.prompter, [&window] { return Tdmjg_limite_dialog_frm::Ask(&window); })
    , m_lockButton(new QAction(this))
{
    // An action's object name is its entry code, which the trigger hands to the dispatcher;
    // actions stay hidden until a menu build shows them.
    for (const CommandEntry& entry : CommandEntries()) {
        auto* action = new QAction(entry.caption, this);
        action->setObjectName(CommandEntryName(entry.code));
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, action] { m_dispatch.dxBarButton_CMD00Click(action->objectName()); });
        m_entries.append(action);
    }
    m_lockButton->setObjectName(QStringLiteral("dxbar_dmjg_limitebt"));
    connect(m_lockButton, &QAction::triggered, this, [this] {
        m_lock.dxbar_dmjg_limitebtClick();
        showLock();
    });
    showLock();
}

CommandArea::~CommandArea() = default;

void CommandArea::addTo(GridView& view, const VehicleOfRow& vehicleOfRow, bool isVehicleList)
{
    QMenu* send = view.rowMenu().addMenu(QStringLiteral("发送指令"));
    // Groups are numbered from 1, so group g sits at index g-1. Each grid gets its own submenus,
    // all holding the same shared actions.
    std::array<QMenu*, CommandGroupCount> groups{};
    for (int group = 1; group <= CommandGroupCount; ++group) {
        QMenu* menu = send->addMenu(CommandGroupCaption(group));
        menu->setObjectName(CommandGroupName(group));
        menu->menuAction()->setVisible(false);
        groups[std::size_t(group - 1)] = menu;
    }
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // An entry listed in several groups appears in each of them.
        for (const int group : CommandEntries()[i].groups) {
            groups[std::size_t(group - 1)]->addAction(m_entries[i]);
        }
    }
    // Kept so that showMenus can set group visibility in every grid's menus.
    m_groupMenus.append(groups);
    connect(send, &QMenu::aboutToShow, this, [this, &view, vehicleOfRow, isVehicleList] {
        m_menus.BuildCommandMenu(selectedNumbers(view, vehicleOfRow), isVehicleList, false);
        showMenus();
    });
    QAction* rollCall = view.rowMenu().addAction(QStringLiteral("点名呼叫"), this, [this, &view, vehicleOfRow, isVehicleList] {
        m_menus.BuildCommandMenu(selectedNumbers(view, vehicleOfRow), isVehicleList, true);
        m_dispatch.ClickCode(0);
    });
    rollCall->setObjectName(QStringLiteral("dxBarButton_CMD_dianmingbt"));
    view.rowMenu()
        .addAction(QStringLiteral("间隔点名"), this, [this, &view, vehicleOfRow] { startRollCall(view, vehicleOfRow); })
        ->setObjectName(QStringLiteral("dxBar_jgdianming_bt"));
    view.rowMenu().addAction(QStringLiteral("从文件导入列表"), this, &CommandArea::openImportRollCall)->setObjectName(QStringLiteral("dxBarButton43"));
}

void CommandArea::openImportRollCall()
{
    auto* rollCall = new ImportRollCall(m_services.registries, m_services.link, m_services.prompter, m_services.flags, m_services.config,
                                        m_addToLiveTable);
    showCentred(new Tcar_jgdianming_import_frm(rollCall, &m_window));
}

void CommandArea::showCentred(QWidget* window)
{
    // Subtracting the child's own rect centre puts its middle over the main window's centre: a
    // 400×300 window, whose rect centre is (199, 149), over a centre of (960, 540) moves to (761,
    // 391).
    window->move(m_window.geometry().center() - window->rect().center());
    window->show();
}

void CommandArea::startRollCall(GridView& view, const VehicleOfRow& vehicleOfRow)
{
    const QList<int> rows = view.selectedModelRows();
    // With nothing selected, no window opens.
    if (rows.isEmpty()) {
        return;
    }
    QList<RollCallEntry> entries;
    for (const int row : rows) {
        // Rows without a vehicle number are left out; a number missing from the registries still
        // gets an entry, with an empty plate.
        if (const std::optional<int> number = vehicleOfRow(row)) {
            const TCarInfo* car = m_services.registries.FindCarById(*number);
            entries.append({*number, car != nullptr ? TrimText(car->plate).toUpper() : QString(), row});
        }
    }
    const auto focusRow = [&view](int row) {
        // The row is checked when the roll call reaches it: it is skipped when it is past the
        // model's end or has no view row.
        if (row >= 0 && row < view.gridModel().rowCount() && view.viewRow(row) >= 0) {
            view.selectRow(view.viewRow(row));
        }
    };
    auto* rollCall = new IntervalRollCall(std::move(entries), m_services.registries, m_services.link, m_services.flags, m_services.config,
                                          {m_addToLiveTable, focusRow});
    showCentred(new Tcar_jgdianming_frm(rollCall, &m_window));
}

void CommandArea::addQuickCommands(GridView& view, const VehicleOfRow& vehicleOfRow)
{
    QMenu* quick = view.rowMenu().addMenu(QStringLiteral("监控软快捷指令"));
    for (const QuickCommand& command : QuickCommands()) {
        quick->addAction(command.caption, this, [this, &view, vehicleOfRow, code = command.code] {
            QList<int> vehicleIds;
            // Rows without a vehicle number are dropped. The command is still dispatched, with an
            // empty list, when rows are selected but none of them has a number.
            for (const std::optional<int>& number : selectedNumbers(view, vehicleOfRow)) {
                if (number) {
                    vehicleIds.append(*number);
                }
            }
            if (!view.selectedModelRows().isEmpty()) {
                m_dispatch.DispatchCommand(code, vehicleIds);
            }
        });
    }
    connect(quick, &QMenu::aboutToShow, this, [this, &view, vehicleOfRow] {
        m_menus.BuildCommandMenu(selectedNumbers(view, vehicleOfRow), false, false);
        showMenus();
    });
}

void CommandArea::signedIn(const QString& terminalSetPassword)
{
    m_lock.signedIn(terminalSetPassword);
    showLock();
}

void CommandArea::HideCommandMenus()
{
    m_menus.HideCommandMenus();
    // Hiding in the menu state alone would leave the actions as they were; showMenus applies it.
    showMenus();
}

QList<std::optional<int>> CommandArea::selectedNumbers(const GridView& view, const VehicleOfRow& vehicleOfRow) const
{
    QList<std::optional<int>> numbers;
    for (const int row : view.selectedModelRows()) {
        numbers.append(vehicleOfRow(row));
    }
    return numbers;
}

void CommandArea::showMenus()
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const CommandMenus::EntryState& state = m_menus.entry(CommandEntries()[i].code);
        // Caption and hint are set on every show, so they can follow the selection.
        m_entries[i]->setText(state.caption);
        m_entries[i]->setToolTip(state.hint);
        m_entries[i]->setVisible(state.visible);
    }
    for (const std::array<QMenu*, CommandGroupCount>& groups : m_groupMenus) {
        for (int group = 1; group <= CommandGroupCount; ++group) {
            groups[std::size_t(group - 1)]->menuAction()->setVisible(m_menus.groupVisible(group));
        }
    }
}

void CommandArea::showLock()
{
    m_lockButton->setText(m_lock.caption());
    m_lockButton->setToolTip(m_lock.caption());
    m_lockButton->setIcon(lockIcon(m_lock.IntervalLimitOn()));
}
