/*
 * Shows one report model in two table views side by side that share a single selection model: the
 * left view shows only the fixed columns and the right only the day columns, each hiding the
 * other's. Their vertical scroll bars drive each other, and both keep a horizontal bar so rows
 * stay level. A custom header paints each section in two halves, the lower with the column's own
 * caption and the upper with its group caption stretched across the adjacent visible columns of
 * that group, clipped to the section so each paints its own slice. Columns are re-hidden and
 * re-sized on every model reset.
 */
#include "reportgridview.h"

#include "reportgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {

// Widths of the fixed columns in order; the array's size follows FixedColumns, so a change there
// needs widths here.
constexpr int FixedWidths[ReportGridModel::FixedColumns] = {60, 100};
// Least width of a day column; sizeColumns widens it for larger fonts.
constexpr int DayWidth = 115;

// A header of two rows: each column's group caption above its own caption, neighbours with the
// same group caption drawn as one section across them.
class TwoLevelHeader final : public QHeaderView {
public:
    explicit TwoLevelHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultAlignment(Qt::AlignCenter);
        setHighlightSections(false);
    }

    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        // Two text lines plus 12 pixels of padding, one line per header row.
        size.setHeight(2 * fontMetrics().height() + 12);
        return size;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid() || model() == nullptr) {
            return;
        }
        // The lower half takes the odd pixel: a height of 41 gives 20 above and 21 below.
        const int half = rect.height() / 2;
        const QRect lower(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
        const QRect upperClip(rect.left(), rect.top(), rect.width(), half);
        QRect upper = upperClip;
        const auto [first, last] = groupOf(logicalIndex);
        // The upper rect spans the whole group in viewport coordinates, past this section's edges;
        // the clip keeps each section to its own slice, so the slices join into one caption
        // centred over the group.
        upper.setLeft(sectionViewportPosition(first));
        upper.setRight(sectionViewportPosition(last) + sectionSize(last) - 1);

        painter->save();
        painter->setClipRect(upperClip);
        paintPart(painter, upper, model()->headerData(logicalIndex, orientation(), ReportGridModel::GroupCaptionRole).toString());
        painter->restore();
        painter->save();
        painter->setClipRect(lower);
        paintPart(painter, lower, model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    void paintPart(QPainter* painter, const QRect& rect, const QString& text) const
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.text = text;
        option.textAlignment = Qt::AlignCenter;
        // Middle for every part, so the style draws no end-of-header shapes.
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    }

    // The first and last logical column of the group that holds the column, in visual order.
    std::pair<int, int> groupOf(int logicalIndex) const
    {
        // Group captions are compared as raw values; a neighbour counts while it is in range,
        // visible and equal, so a hidden column ends a group and the fixed view's columns never
        // join a day group.
        const QVariant group = model()->headerData(logicalIndex, orientation(), ReportGridModel::GroupCaptionRole);
        const auto sameGroup = [&](int visual) {
            const int logical = this->logicalIndex(visual);
            return visual >= 0 && visual < count() && !isSectionHidden(logical)
                && model()->headerData(logical, orientation(), ReportGridModel::GroupCaptionRole) == group;
        };
        // Walks left and right in visual order, so a group is a run of adjacent visual columns.
        int first = visualIndex(logicalIndex);
        int last = first;
        while (sameGroup(first - 1)) {
            --first;
        }
        while (sameGroup(last + 1)) {
            ++last;
        }
        return {this->logicalIndex(first), this->logicalIndex(last)};
    }
};

QTableView* reportTable(ReportGridModel& grid, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setHorizontalHeader(new TwoLevelHeader(view));
    view->setModel(&grid);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Read-only with whole-row selection; the context menu is only requested by signal, so the
    // owner shows its own menu.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setWordWrap(false);
    return view;
}

} // namespace

ReportGridView::ReportGridView(ReportGridModel& grid, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_fixed(reportTable(grid, this))
    , m_days(reportTable(grid, this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("mingxigrid"));
    // The fixed view takes the day view's selection model, so a selection in either part marks the
    // same rows in both; selectedRows reads it from m_days.
    m_fixed->setSelectionModel(m_days->selectionModel());
    // Both parts keep a horizontal bar, so that their rows stay level down to the last.
    m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_days->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setFrameShape(QFrame::NoFrame);
    m_days->setFrameShape(QFrame::NoFrame);
    // Rows move together whichever part scrolls them.
    connect(m_days->verticalScrollBar(), &QScrollBar::valueChanged, m_fixed->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_fixed->verticalScrollBar(), &QScrollBar::valueChanged, m_days->verticalScrollBar(), &QScrollBar::setValue);
    for (QTableView* view : {m_fixed, m_days}) {
        // Either part opens the same menu at the click point.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& point) { m_menu->popup(view->viewport()->mapToGlobal(point)); });
    }
    connect(m_days->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReportGridView::selectedRowsChanged);
    // Hiding and widths are redone after each model reset, since the column count follows the day
    // range.
    connect(&grid, &QAbstractItemModel::modelReset, this, &ReportGridView::sizeColumns);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_fixed);
    layout->addWidget(m_days, 1);
    sizeColumns();
}

QList<int> ReportGridView::selectedRows() const
{
    QList<int> rows;
    // Ranges can overlap after extended selection, so rows are collected, sorted and made unique:
    // ranges 4–5 and 2–4 give 4,5,2,3,4, then 2,3,4,5.
    for (const QItemSelectionRange& range : m_days->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.append(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ReportGridView::sizeColumns()
{
    // A day column holds a date and time whole, however large the font.
    const int dayWidth = qMax(DayWidth, m_days->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
    for (int column = 0; column < m_grid.columnCount(); ++column) {
        const bool fixed = column < ReportGridModel::FixedColumns;
        m_fixed->setColumnHidden(column, !fixed);
        m_days->setColumnHidden(column, fixed);
        // Every column gets its width in both views, hidden or not.
        const int width = fixed ? FixedWidths[column] : dayWidth;
        m_fixed->setColumnWidth(column, width);
        m_days->setColumnWidth(column, width);
    }
    // The fixed view is exactly as wide as its two columns, since its vertical header, vertical
    // bar and frame take no width.
    m_fixed->setFixedWidth(FixedWidths[0] + FixedWidths[1]);
}
