#pragma once

#include "gridmodel.h"

#include <functional>

// A column of records: the grid column and how its value comes from a record.
template <typename Record>
struct RecordColumn {
    using Value = std::function<QVariant(const Record&)>;

    // sortKey: what the column sorts by; its value when not given.
    RecordColumn(GridColumn described, Value valueOf, Value sortKeyOf = {})
        : head(std::move(described))
        , value(std::move(valueOf))
        , sortKey(std::move(sortKeyOf))
    {
    }

    GridColumn head;
    Value value;
    Value sortKey;
};

// A grid whose rows are records: what is shown is made from them when asked, never stored.
template <typename Record>
class RecordTableModel : public GridModel {
public:
    using Column = RecordColumn<Record>;

    RecordTableModel(QString viewName, QList<Column> columns, QObject* parent = nullptr)
        : GridModel(std::move(viewName), heads(columns), parent)
        , m_columns(std::move(columns))
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    const QList<Record>& records() const { return m_records; }
    const Record& record(int row) const { return m_records.at(row); }

    // New columns and records at once.
    void reset(QList<Column> columns, QList<Record> records)
    {
        beginResetModel();
        replaceColumns(heads(columns));
        m_columns = std::move(columns);
        m_records = std::move(records);
        endResetModel();
    }
    void setRecords(QList<Record> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    int append(Record record)
    {
        const int row = int(m_records.size());
        beginInsertRows({}, row, row);
        m_records.append(std::move(record));
        endInsertRows();
        return row;
    }
    // Changes the record of a row in place and repaints the row.
    void change(int row, const std::function<void(Record&)>& edit)
    {
        if (row < 0 || row >= m_records.size()) {
            return;
        }
        edit(m_records[row]);
        rowChanged(row);
    }
    // Repaints a row whose record's sources changed.
    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
    void remove(int row)
    {
        if (row < 0 || row >= m_records.size()) {
            return;
        }
        beginRemoveRows({}, row, row);
        m_records.removeAt(row);
        endRemoveRows();
    }
    void clear() { setRecords({}); }

protected:
    QVariant value(int row, int column) const override { return m_columns[column].value(m_records[row]); }
    QVariant sortValue(int row, int column) const override
    {
        const Column& described = m_columns[column];
        return described.sortKey ? described.sortKey(m_records[row]) : described.value(m_records[row]);
    }

private:
    static QList<GridColumn> heads(const QList<Column>& columns)
    {
        QList<GridColumn> result;
        result.reserve(columns.size());
        for (const Column& column : columns) {
            result.append(column.head);
        }
        return result;
    }

    QList<Column> m_columns;
    QList<Record> m_records;
};
