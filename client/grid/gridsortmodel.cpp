/*
 * Reads the sort column's key for every source row once before the base class sorts, and lessThan
 * compares those stored keys; a scope guard empties them afterwards, so later comparisons read the
 * model.
 */
#include "gridsortmodel.h"

#include "gridmodel.h"

#include <QScopeGuard>

GridSortModel::GridSortModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(GridModel::SortRole);
}

void GridSortModel::sort(int column, Qt::SortOrder order)
{
    const QAbstractItemModel* source = sourceModel();
    // With no source or a column out of range, such as -1, no keys are read and the base class
    // compares as usual.
    if (source != nullptr && column >= 0 && column < source->columnCount()) {
        m_keys.clear();
        m_keys.reserve(source->rowCount());
        for (int row = 0; row < source->rowCount(); ++row) {
            m_keys.append(source->index(row, column).data(sortRole()));
        }
    }
    const auto forget = qScopeGuard([this] { m_keys.clear(); });
    QSortFilterProxyModel::sort(column, order);
}

bool GridSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (m_keys.isEmpty()) {
        return QSortFilterProxyModel::lessThan(left, right);
    }
    // The indexes belong to the source model, so the row number picks the key read for that row.
    return QVariant::compare(m_keys[left.row()], m_keys[right.row()]) == QPartialOrdering::Less;
}
