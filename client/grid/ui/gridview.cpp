/*
 * Shows a grid model through two proxies: m_sorted always sits over the model and sorts it, and
 * m_grouped sits over m_sorted only while a group column is set, when it is also the view's model.
 * modelRow and viewRow translate rows through whichever chain is shown, so selections and signals
 * speak in model rows. The header's menu is built afresh each time it opens, with grouping, a
 * column chooser and row heights. Group rows are given spans over all columns after every reset of
 * the grouped model.
 */
#include "gridview.h"

#include "gridmodel.h"

#include <QHeaderView>
#include <QMenu>

namespace {

// Row heights offered, as what they add to the text's height; a grid starts at the standard one.
constexpr struct {
    const char16_t* caption;
    int padding;
} RowHeights[] = {{u"紧凑", 2}, {u"标准", 6}, {u"宽松", 12}, {u"特大", 24}};
// The second entry, "标准", with a padding of 6.
constexpr int StandardRowPadding = RowHeights[1].padding;

} // namespace

GridView::GridView(GridModel& model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
    , m_rowMenu(new QMenu(this))
{
    setObjectName(model.viewName());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    verticalHeader()->hide();
    // The height is the text's height plus the padding, set as the vertical header's default
    // section size, so it applies to every row.
    setRowHeight(fontMetrics().height() + StandardRowPadding);
    QHeaderView& header = *horizontalHeader();
    header.setSectionsMovable(true);

    m_sorted.setSourceModel(&model);
    setModel(&m_sorted);
    // Registry order until the user sorts.
    header.setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the indicator's section, which is why the indicator is
    // cleared first.
    setSortingEnabled(true);

    // Room for the cell's margins and the header's sort and resize handles.
    constexpr int Padding = 24;
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString caption = model.headerData(column, Qt::Horizontal).toString();
        const QString sample = model.headerData(column, Qt::Horizontal, GridModel::SampleTextRole).toString();
        // Each width is the wider of the caption in the header's font and the sample text in the
        // view's font, plus Padding; for example, a 60 px caption and a 90 px sample give 114 px.
        header.resizeSection(column, qMax(header.fontMetrics().horizontalAdvance(caption), fontMetrics().horizontalAdvance(sample)) + Padding);
    }

    // A reset can add, remove or move group rows, so the spans are laid out again from scratch.
    connect(&m_grouped, &QAbstractItemModel::modelReset, this, &GridView::showGroupSpans);
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click on a group row toggles it; any other row is mapped to its model row, and
        // -1 is never reported.
        if (this->model() == &m_grouped && m_grouped.toggleGroup(index.row())) {
            return;
        }
        const int row = modelRow(index.row());
        if (row >= 0) {
            emit modelRowActivated(row);
        }
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Emitted before the popup, so the shared commands already know which grid they act on.
        emit rowMenuOpening(this);
        m_rowMenu->popup(viewport()->mapToGlobal(at));
    });
    header.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&header, &QWidget::customContextMenuRequested, this, &GridView::openHeaderMenu);
}

int GridView::modelRow(int viewRow) const
{
    // Column 0 only carries the row through the proxies.
    QModelIndex index = model()->index(viewRow, 0);
    if (model() == &m_grouped) {
        // While grouped, the view row first goes back to m_sorted's rows; the header gives -1 as
        // the result for a group row.
        index = m_grouped.mapToSource(index);
    }
    return m_sorted.mapToSource(index).row();
}

int GridView::viewRow(int modelRow) const
{
    // The reverse chain runs model, then m_sorted, then m_grouped; a row hidden in a collapsed
    // group comes out invalid, hence -1.
    QModelIndex index = m_sorted.mapFromSource(m_model.index(modelRow, 0));
    if (model() == &m_grouped) {
        index = m_grouped.mapFromSource(index);
    }
    return index.isValid() ? index.row() : -1;
}

QList<int> GridView::selectedModelRows() const
{
    QList<int> rows;
    // selectedRows gives the view rows of whole selected rows; those that map to -1, the group
    // rows, are left out.
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (const int shown = modelRow(index.row()); shown >= 0) {
            rows.append(shown);
        }
    }
    return rows;
}

int GridView::firstSelectedModelRow() const
{
    const QList<int> rows = selectedModelRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void GridView::groupBy(int column)
{
    // The header keeps the user's widths and order whichever model is shown.
    const QByteArray layout = horizontalHeader()->saveState();
    m_grouped.setGroupColumn(column);
    // Ungrouped, nothing regroups behind the scenes.
    m_grouped.setSourceModel(column < 0 ? nullptr : &m_sorted);
    // The cast gives the conditional one pointer type for its two proxies.
    setModel(column < 0 ? static_cast<QAbstractItemModel*>(&m_sorted) : &m_grouped);
    horizontalHeader()->restoreState(layout);
    // Called directly because switching back to m_sorted resets nothing in m_grouped, and the old
    // spans must still be cleared.
    showGroupSpans();
}

void GridView::expandAllGroups()
{
    m_grouped.expandAll();
}

void GridView::collapseAllGroups()
{
    m_grouped.collapseAll();
}

void GridView::showGroupSpans()
{
    // Cleared first, so spans from an earlier grouping never outlive it, ungrouped included.
    clearSpans();
    if (model() != &m_grouped) {
        return;
    }
    for (int row = 0; row < m_grouped.rowCount(); ++row) {
        if (m_grouped.isGroupRow(row)) {
            setSpan(row, 0, 1, m_grouped.columnCount());
        }
    }
}

void GridView::openHeaderMenu(const QPoint& at)
{
    QMenu menu;
    // Off any section logicalIndexAt gives -1, and the menu then has no "按此列分组" entry.
    fillHeaderMenu(menu, horizontalHeader()->logicalIndexAt(at));
    // The menu is local and built for this one opening, so its ticks and enabled states reflect
    // the view as it is now.
    menu.exec(horizontalHeader()->mapToGlobal(at));
}

void GridView::fillHeaderMenu(QMenu& menu, int column)
{
    if (column >= 0) {
        // Ticked, it ends the grouping.
        QAction* grouping =
            menu.addAction(QStringLiteral("按此列分组"), this, [this, column] { groupBy(column == groupColumn() ? -1 : column); });
        grouping->setCheckable(true);
        grouping->setChecked(column == groupColumn());
    }
    if (groupColumn() >= 0) {
        menu.addAction(QStringLiteral("取消分组"), this, [this] { groupBy(-1); });
    }
    menu.addSeparator();
    addColumnChooser(menu);
    addRowHeights(menu);
}

void GridView::addColumnChooser(QMenu& menu)
{
    QMenu* columns = menu.addMenu(QStringLiteral("显示列"));
    const QHeaderView& header = *horizontalHeader();
    // The number of visible columns; when it is 1, that column's entry is disabled, so the last
    // shown column cannot be hidden.
    const int shown = header.count() - header.hiddenSectionCount();
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        const bool visible = !header.isSectionHidden(column);
        QAction* item = columns->addAction(model()->headerData(column, Qt::Horizontal).toString(), this,
                                           [this, column, visible] { setColumnShown(column, !visible); });
        item->setCheckable(true);
        item->setChecked(visible);
        item->setEnabled(!visible || shown > 1);
    }
}

void GridView::addRowHeights(QMenu& menu)
{
    QMenu* heights = menu.addMenu(QStringLiteral("行高"));
    const int text = fontMetrics().height();
    for (const auto& [caption, padding] : RowHeights) {
        const int pixels = text + padding;
        QAction* item = heights->addAction(QString::fromUtf16(caption), this, [this, pixels] { setRowHeight(pixels); });
        item->setCheckable(true);
        // The entry is ticked when text height plus padding equals the current height; if the font
        // changes, no entry may be ticked.
        item->setChecked(rowHeight() == pixels);
    }
}

void GridView::setColumnShown(int column, bool shown)
{
    QHeaderView& header = *horizontalHeader();
    // An out-of-range column, a request that changes nothing, and hiding the last visible column
    // are all ignored, so columnShownChanged reports only real changes.
    if (column < 0 || column >= header.count() || header.isSectionHidden(column) != shown
        || (!shown && header.count() - header.hiddenSectionCount() <= 1)) {
        return;
    }
    header.setSectionHidden(column, !shown);
    emit columnShownChanged(column, shown);
}

int GridView::rowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void GridView::setRowHeight(int pixels)
{
    verticalHeader()->setDefaultSectionSize(pixels);
}
