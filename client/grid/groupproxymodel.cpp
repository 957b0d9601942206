/*
 * Turns a flat source table into a one-level list where each distinct value of the grouping column
 * gets a header row, followed by its member rows while the group is expanded. regroup sorts source
 * rows into groups by title and orders the groups by their first member's sort key. layOut then
 * flattens the groups into m_shown and rebuilds two lookup tables, source row to shown row and
 * source row to group, which mapFromSource and sourceDataChanged read. Structural source signals,
 * grouping changes and expansion changes all go through a full model reset, so views never see
 * piecemeal row moves. Header rows have no source cell: data paints them itself, and flags leaves
 * them enabled but nothing more.
 */
#include "groupproxymodel.h"

#include "gridmodel.h"

#include <QColor>
#include <QFont>
#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

// A check box groups by its state.
QString groupTitle(const QModelIndex& cell)
{
    // Any valid check state takes precedence over the display text, so a check-box column yields
    // exactly two groups: one for checked rows and one for every other state, partially checked
    // included.
    const QVariant checked = cell.data(Qt::CheckStateRole);
    if (checked.isValid()) {
        return checked.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("是") : QStringLiteral("否");
    }
    return cell.data(Qt::DisplayRole).toString();
}

// Fixed fill returned for BackgroundRole on header rows, whatever the source's palette.
const QColor GroupBackground(0xE4, 0xE9, 0xF0);

} // namespace

GroupProxyModel::GroupProxyModel(QObject* parent)
    : QAbstractProxyModel(parent)
{
}

void GroupProxyModel::setSourceModel(QAbstractItemModel* source)
{
    // One reset spans the disconnect and the swap to the new source, so views drop every cached
    // index into the old source before the tables are rebuilt for the new one.
    beginResetModel();
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections)) {
        disconnect(connection);
    }
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source != nullptr) {
        // Inserting, removing, resetting or re-laying out source rows shifts the row numbers that
        // every table here is keyed by, so each of these signals rebuilds everything instead of
        // patching.
        const auto regroupAll = [this] {
            beginResetModel();
            regroup();
            endResetModel();
        };
        m_sourceConnections << connect(source, &QAbstractItemModel::modelReset, this, regroupAll)
                            << connect(source, &QAbstractItemModel::layoutChanged, this, regroupAll)
                            << connect(source, &QAbstractItemModel::rowsInserted, this, regroupAll)
                            << connect(source, &QAbstractItemModel::rowsRemoved, this, regroupAll);
        // Cell edits take a cheaper path that regroups only when a grouping-column title may have
        // changed.
        m_sourceConnections << connect(source, &QAbstractItemModel::dataChanged, this, &GroupProxyModel::sourceDataChanged);
    }
    // This still runs with no source or an out-of-range column, which leaves a flat pass-through
    // layout.
    regroup();
    endResetModel();
}

void GroupProxyModel::setGroupColumn(int column)
{
    beginResetModel();
    // -1, or any column outside the source, turns grouping off; regroup then lays the rows out
    // flat.
    m_groupColumn = column;
    regroup();
    endResetModel();
}

void GroupProxyModel::regroup()
{
    m_groups.clear();
    QAbstractItemModel* source = sourceModel();
    if (source == nullptr || m_groupColumn < 0 || m_groupColumn >= source->columnCount()) {
        layOut();
        return;
    }
    // Member rows stay in the source's order; groups follow their first member's sort key.
    QHash<QString, int> groupOfTitle;
    QList<QVariant> keys;
    const int rows = source->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex cell = source->index(row, m_groupColumn);
        const QString title = groupTitle(cell);
        auto found = groupOfTitle.constFind(title);
        if (found == groupOfTitle.cend()) {
            // The new group's index is its position before sorting; the title map lives only for
            // this pass, so the reordering below does not need to update it.
            found = groupOfTitle.insert(title, int(m_groups.size()));
            m_groups.append({title, {}, true});
            // Only the first member's sort key is kept. With rows A (key 3), B (key 1), A (key 0),
            // group A keeps key 3 from row 0, so the groups sort as B then A.
            keys.append(cell.data(GridModel::SortRole));
        }
        m_groups[*found].members.append(row);
    }
    QList<int> order(m_groups.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps groups whose keys compare equal, or unordered (as with mismatched types),
    // in the order they first appeared, because anything other than Less counts as not less.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return QVariant::compare(keys[a], keys[b]) == QPartialOrdering::Less; });
    QList<Group> sorted;
    sorted.reserve(m_groups.size());
    for (const int group : order) {
        sorted.append(std::move(m_groups[group]));
    }
    m_groups = std::move(sorted);
    layOut();
}

void GroupProxyModel::layOut()
{
    m_shown.clear();
    const int sourceRows = sourceModel() == nullptr ? 0 : sourceModel()->rowCount();
    // fill resizes both tables to the current source row count, so lookups by source row stay in
    // range after rows were added or removed.
    m_shownRowOfSource.fill(-1, sourceRows);
    m_groupOfSource.fill(-1, sourceRows);
    // Flat layout when grouping is off or there are no groups: each shown row is the source row
    // with the same number.
    if (m_groupColumn < 0 || m_groups.isEmpty()) {
        m_shown.reserve(sourceRows);
        for (int row = 0; row < sourceRows; ++row) {
            m_shownRowOfSource[row] = row;
            m_shown.append({-1, row});
        }
        return;
    }
    m_shown.reserve(sourceRows + m_groups.size());
    for (int group = 0; group < m_groups.size(); ++group) {
        // The header row comes first and is added even when the group is collapsed;
        // m_groupOfSource is filled for every member, so collapsed members still know their group.
        m_shown.append({group, -1});
        for (const int member : std::as_const(m_groups[group].members)) {
            m_groupOfSource[member] = group;
        }
        if (!m_groups[group].expanded) {
            continue;
        }
        for (const int member : std::as_const(m_groups[group].members)) {
            // Collapsed members keep -1, which makes mapFromSource return an invalid index for
            // them. Two expanded groups of 2 and 1 members give header0, m0, m1, header1, m2: five
            // shown rows for three source rows.
            m_shownRowOfSource[member] = int(m_shown.size());
            m_shown.append({group, member});
        }
    }
}

bool GroupProxyModel::isGroupRow(int row) const
{
    // Out-of-range rows, including -1 from an invalid index, are not group rows, so data and flags
    // pass them to the base class.
    return row >= 0 && row < m_shown.size() && m_shown[row].sourceRow < 0;
}

bool GroupProxyModel::toggleGroup(int row)
{
    if (!isGroupRow(row)) {
        return false;
    }
    // A reset is used instead of row insert and remove signals, because layOut rebuilds every
    // shown position at once.
    beginResetModel();
    Group& group = m_groups[m_shown[row].group];
    group.expanded = !group.expanded;
    layOut();
    endResetModel();
    return true;
}

void GroupProxyModel::expandAll()
{
    setAllExpanded(true);
}

void GroupProxyModel::collapseAll()
{
    setAllExpanded(false);
}

void GroupProxyModel::setAllExpanded(bool expanded)
{
    beginResetModel();
    for (Group& group : m_groups) {
        group.expanded = expanded;
    }
    layOut();
    endResetModel();
}

void GroupProxyModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Only a change that can touch the grouping column's display text can move a row to another
    // group; an empty roles list means any role may have changed.
    if (m_groupColumn >= topLeft.column() && m_groupColumn <= bottomRight.column()
        && (roles.isEmpty() || roles.contains(Qt::DisplayRole))) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            const int group = m_groupOfSource.value(row, -1);
            // A row with no group, or whose text no longer matches its group's title, triggers a
            // full regroup and returns at once, since the reset repaints everything.
            if (group < 0 || sourceModel()->index(row, m_groupColumn).data().toString() != m_groups[group].title) {
                beginResetModel();
                regroup();
                endResetModel();
                return;
            }
        }
    }
    // Otherwise the source range is mapped to the smallest span of shown rows that covers its
    // visible members. Rows in collapsed groups are skipped, and when none is visible nothing is
    // emitted.
    int first = int(m_shown.size());
    int last = -1;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int shown = m_shownRowOfSource.value(row, -1);
        if (shown >= 0) {
            first = qMin(first, shown);
            last = qMax(last, shown);
        }
    }
    if (last >= 0) {
        emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
    }
}

QModelIndex GroupProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only top-level indexes exist, and the column bound comes from the source, so there are no
    // columns without a source.
    if (parent.isValid() || row < 0 || row >= m_shown.size() || column < 0 || column >= columnCount()) {
        return {};
    }
    return createIndex(row, column);
}

QModelIndex GroupProxyModel::parent(const QModelIndex&) const
{
    return {};
}

int GroupProxyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int GroupProxyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || sourceModel() == nullptr ? 0 : sourceModel()->columnCount();
}

QModelIndex GroupProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    // Group header rows have no source cell and map to an invalid index.
    if (!proxyIndex.isValid() || proxyIndex.row() >= m_shown.size() || m_shown[proxyIndex.row()].sourceRow < 0) {
        return {};
    }
    return sourceModel()->index(m_shown[proxyIndex.row()].sourceRow, proxyIndex.column());
}

QModelIndex GroupProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid()) {
        return {};
    }
    const int shown = m_shownRowOfSource.value(sourceIndex.row(), -1);
    return shown < 0 ? QModelIndex() : index(shown, sourceIndex.column());
}

QVariant GroupProxyModel::data(const QModelIndex& index, int role) const
{
    if (!isGroupRow(index.row())) {
        // Member rows pass to the base class, which reads the data through mapToSource.
        return QAbstractProxyModel::data(index, role);
    }
    const Group& group = m_groups[m_shown[index.row()].group];
    switch (role) {
    case Qt::DisplayRole: {
        // Only the first column carries the caption, so it is not repeated across the row.
        if (index.column() != 0) {
            return {};
        }
        // For an expanded group with header caption Name, title Ann and 3 members, the text reads
        // "▼ Name : Ann (3)".
        const QString caption = sourceModel()->headerData(m_groupColumn, Qt::Horizontal).toString();
        return QStringLiteral("%1 %2 : %3 (%4)")
            .arg(group.expanded ? QStringLiteral("▼") : QStringLiteral("▶"), caption, group.title)
            .arg(group.members.size());
    }
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::BackgroundRole:
        return GroupBackground;
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

QVariant GroupProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return sourceModel() == nullptr ? QVariant() : sourceModel()->headerData(section, orientation, role);
}

Qt::ItemFlags GroupProxyModel::flags(const QModelIndex& index) const
{
    if (isGroupRow(index.row())) {
        // Header rows are enabled but neither selectable nor editable.
        return Qt::ItemIsEnabled;
    }
    return QAbstractProxyModel::flags(index);
}

void GroupProxyModel::sort(int column, Qt::SortOrder order)
{
    if (sourceModel() != nullptr) {
        // Sorting happens in the source. If the source then emits layoutChanged or modelReset, the
        // connections made in setSourceModel regroup.
        sourceModel()->sort(column, order);
    }
}
