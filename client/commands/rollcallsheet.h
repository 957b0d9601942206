#pragma once

#include "sheetfile.h"

#include <QAbstractTableModel>
#include <QHash>

// The import grid of the roll call from a file: the sheet's first row as the column headers,
// its other rows as data rows, a last column "执行状态", and a comment per cell the calls left.
class RollCallSheet final : public QAbstractTableModel {
    Q_OBJECT

public:
    static inline const QString StatusCaption = QStringLiteral("执行状态");

    explicit RollCallSheet(QObject* parent = nullptr);

    // One empty column and no data rows.
    void clear();
    // The sheet's rows, every row as wide as the widest, and the status column.
    void load(const Sheet& sheet);

    int dataRows() const { return int(m_rows.size()) - 1; }
    // The first column headed "车牌号", else "车辆牌号", else "车辆牌照" (trimmed, any letter
    // case); -1 when none.
    int plateColumn() const;
    int statusColumn() const;
    // Data rows count from 1.
    QString cell(int dataRow, int column) const;
    void setCell(int dataRow, int column, const QString& text);
    void comment(int dataRow, int column, const QString& text, bool failed);
    // Every row, the headers first, and the comments, for writing the grid to a file.
    const QList<QStringList>& rows() const { return m_rows; }
    QList<CellComment> comments() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Row 0 holds the headers.
    QList<QStringList> m_rows;
    QHash<QPair<int, int>, CellComment> m_comments;
};
