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
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.horizontalHeader()->setSectionsMovable(true);
}

LiveTableView::LiveTableView(LiveTableModel& model, LiveMonitor& monitor, QWidget* parent)
    : QTableView(parent)
    , m_monitor(monitor)
{
    SetUpGrid(*this, LiveTableModel::ViewName);
    setModel(&model);
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = firstSelectedRow();
        m_monitor.followLiveRow(row >= 0 ? row : index.row());
    });
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("设为活动目标"), this, [this] {
        const int row = firstSelectedRow();
        if (row >= 0) {
            m_monitor.setActiveLiveRow(row);
        }
    });
    menu->addAction(QStringLiteral("撤消活动目标"), this, [this] { m_monitor.clearActiveTarget(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& at) { menu->popup(viewport()->mapToGlobal(at)); });
}

int LiveTableView::firstSelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}
