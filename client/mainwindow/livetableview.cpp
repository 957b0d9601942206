#include "livetableview.h"

#include "livemonitor.h"
#include "livetablemodel.h"

#include <QHeaderView>
#include <QMenu>

void SetUpGrid(QTableView& view, const QString& viewName, QAbstractItemModel* model)
{
    view.setObjectName(viewName);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.horizontalHeader()->setSectionsMovable(true);
    view.setModel(model);
    if (model == nullptr) {
        return;
    }
    // Room for the cell's margins and the header's sort and resize handles.
    constexpr int Padding = 24;
    QHeaderView& header = *view.horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        const QString sample = model->headerData(column, Qt::Horizontal, TextTableModel::SampleTextRole).toString();
        const int width = qMax(header.fontMetrics().horizontalAdvance(caption), view.fontMetrics().horizontalAdvance(sample));
        header.resizeSection(column, width + Padding);
    }
}

LiveTableView::LiveTableView(LiveTableModel& model, LiveMonitor& monitor, QWidget* parent)
    : QTableView(parent)
    , m_monitor(monitor)
{
    SetUpGrid(*this, LiveTableModel::ViewName, &model);
    // What the server answered for a followed vehicle is seen without scrolling.
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(LiveColumn::CommandState),
                                    horizontalHeader()->visualIndex(LiveColumn::Plate) + 1);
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
