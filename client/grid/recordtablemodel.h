#pragma once

#include "gridmodel.h"

#include <QHash>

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

// How the rows of a record grid are found and numbered.
template <typename Record>
struct RecordRows {
    // A record's key; rows are found by it through an index instead of a scan.
    std::function<qint64(const Record&)> key;
    // A column that shows each row's number zero-padded to the digits of the row count (with
    // 120 rows: 001 to 120); -1 for none.
    int lineNumberColumn = -1;
};

// A grid whose rows are records: what is shown is made from them when asked, never stored.
template <typename Record>
class RecordTableModel : public GridModel {
public:
    using Column = RecordColumn<Record>;

    RecordTableModel(QString viewName, QList<Column> columns, RecordRows<Record> rows = {}, QObject* parent = nullptr)
        : GridModel(std::move(viewName), heads(columns), parent)
        , m_columns(std::move(columns))
        , m_rows(std::move(rows))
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
        m_keyIndexStale = true;
        endResetModel();
    }
    void setRecords(QList<Record> records)
    {
        beginResetModel();
        m_records = std::move(records);
        m_keyIndexStale = true;
        endResetModel();
    }
    int append(Record record)
    {
        const int row = int(m_records.size());
        beginInsertRows({}, row, row);
        if (m_rows.key && !m_keyIndexStale && !m_keyIndex.contains(m_rows.key(record))) {
            m_keyIndex.insert(m_rows.key(record), row);
        }
        m_records.append(std::move(record));
        endInsertRows();
        lineNumbersChanged(digitsOf(row));
        return row;
    }
    // Changes the record of a row in place and repaints the row; its key stays.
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
        m_keyIndexStale = true;
        endRemoveRows();
        lineNumbersChanged(digitsOf(m_records.size() + 1));
    }
    void clear() { setRecords({}); }

    // The first row of that key; -1 when none has it.
    int rowOfKey(qint64 key) const
    {
        if (!m_rows.key) {
            return -1;
        }
        if (m_keyIndexStale) {
            m_keyIndex.clear();
            for (int row = int(m_records.size()) - 1; row >= 0; --row) {
                m_keyIndex.insert(m_rows.key(m_records[row]), row);
            }
            m_keyIndexStale = false;
        }
        return m_keyIndex.value(key, -1);
    }

protected:
    QVariant value(int row, int column) const override
    {
        if (column == m_rows.lineNumberColumn) {
            return QStringLiteral("%1").arg(row + 1, digitsOf(m_records.size()), 10, QLatin1Char('0'));
        }
        return m_columns[column].value(m_records[row]);
    }
    QVariant sortValue(int row, int column) const override
    {
        const Column& described = m_columns[column];
        if (column == m_rows.lineNumberColumn || !described.sortKey) {
            return value(row, column);
        }
        return described.sortKey(m_records[row]);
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
    static int digitsOf(qsizetype number) { return int(QString::number(number).size()); }
    void lineNumbersChanged(int digitsBefore)
    {
        // Every number's padding changes with the digits of the row count.
        const int column = m_rows.lineNumberColumn;
        if (column >= 0 && !m_records.isEmpty() && digitsOf(m_records.size()) != digitsBefore) {
            emit dataChanged(index(0, column), index(int(m_records.size()) - 1, column), {Qt::DisplayRole});
        }
    }

    QList<Column> m_columns;
    RecordRows<Record> m_rows;
    QList<Record> m_records;
    mutable QHash<qint64, int> m_keyIndex;
    mutable bool m_keyIndexStale = false;
};
