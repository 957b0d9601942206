#pragma once

#include <QAbstractProxyModel>

// A flat grid grouped by one column's text: each group is a row of its own followed, while the
// group is expanded, by its members in the source's order. Groups come in the order of the
// column's sort key. Any change to the rows or to the grouping column regroups.
class GroupProxyModel final : public QAbstractProxyModel {
    Q_OBJECT

public:
    explicit GroupProxyModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    void setGroupColumn(int column);
    int groupColumn() const { return m_groupColumn; }

    bool isGroupRow(int row) const;
    // Expands or collapses the group of a group row; false for other rows.
    bool toggleGroup(int row);
    void expandAll();
    void collapseAll();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Group {
        QString title;
        QList<int> members;
        bool expanded = true;
    };
    // A shown row: its group, and the member's source row or -1 for the group's own row.
    struct Shown {
        int group = 0;
        int sourceRow = -1;
    };

    void regroup();
    void layOut();
    void setAllExpanded(bool expanded);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    int m_groupColumn = -1;
    QList<Group> m_groups;
    QList<Shown> m_shown;
    // Source row -> shown row, -1 while its group is collapsed.
    QList<int> m_shownRowOfSource;
    // Source row -> its group; -1 when not grouped.
    QList<int> m_groupOfSource;
    QList<QMetaObject::Connection> m_sourceConnections;
};
