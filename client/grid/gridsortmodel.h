#pragma once

#include <QSortFilterProxyModel>

// Sorts a grid by its cells' sort keys. A sort asks each row for its key once rather than at
// every comparison, which makes sorting a large grid several times faster.
class GridSortModel final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit GridSortModel(QObject* parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // The sort keys of the source rows while a sort runs; empty otherwise.
    QList<QVariant> m_keys;
};
