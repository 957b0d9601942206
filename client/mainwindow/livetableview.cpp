/*
 * Gives grids their read-only, multi-select look and builds the live table view. The live view's
 * row activation and context menu drive the live monitor's following and its active target.
 */
#include "livetableview.h"

#include "livemonitor.h"
#include "livetablemodel.h"

#include <QHeaderView>
#include <QMenu>

void SetUpGrid(QTableView& view, const QString& viewName)
{
    view.setObjectName(viewName);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.verticalHeader()->hide();
    // Movable sections let the user reorder columns by dragging.
    view.horizontalHeader()->setSectionsMovable(true);
}

LiveTableView::LiveTableView(LiveTableModel& model, LiveMonitor& monitor, QWidget* parent)
    : GridView(model, parent)
{
    // What the server answered for a followed vehicle is seen without scrolling.
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(LiveColumn::CommandState),
                                    horizontalHeader()->visualIndex(LiveColumn::Plate) + 1);
    // Activation follows the first selected row when there is one, otherwise the activated row
    // itself.
    connect(this, &GridView::modelRowActivated, this, [this, &monitor](int row) {
        const int selected = firstSelectedModelRow();
        monitor.followLiveRow(selected >= 0 ? selected : row);
    });
    rowMenu().addAction(QStringLiteral("设为活动目标"), this, [this, &monitor] {
        // A negative row means nothing is selected, and the action does nothing.
        const int row = firstSelectedModelRow();
        if (row >= 0) {
            monitor.setActiveLiveRow(row);
        }
    });
    rowMenu().addAction(QStringLiteral("撤消活动目标"), this, [&monitor] { monitor.clearActiveTarget(); });
    // Stops monitoring every selected row. The object name lets this action be found by name.
    rowMenu().addAction(QStringLiteral("停止监控车辆"), this, [this, &monitor] { monitor.StopMonitoring(selectedModelRows()); })
        ->setObjectName(QStringLiteral("dxBarButton9"));
}
