#pragma once

#include <QAbstractItemModel>

#include <vector>

class VehicleDetail;
struct DetailLine;

// The detail panel's rows as a tree: a category per top-level item, its rows below it, with the
// caption in column 0 and the row's text in column 1.
class VehicleDetailModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { CaptionColumn, ValueColumn, ColumnCount };

    explicit VehicleDetailModel(VehicleDetail& detail, QObject* parent = nullptr);

    // The panel row of an item, -1 for a category.
    qsizetype detailRow(const QModelIndex& index) const;
    // The row's description, none for a category.
    const DetailLine* lineOf(const QModelIndex& index) const;
    QModelIndex indexOfRow(qsizetype detailRow, int column = ValueColumn) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Category {
        QString name;
        qsizetype firstRow;
        int rowCount;
    };

    void rowChanged(qsizetype detailRow);
    void allRowsChanged();

    VehicleDetail& m_detail;
    std::vector<Category> m_categories;
    // The category of each panel row.
    std::vector<int> m_categoryOfRow;
};
