/*
 * Keeps each row as a list of strings and serves them to the grid; the line-number column is
 * computed from the row position, not stored. setCells writes only changed cells and raises one
 * dataChanged over their span, or over the whole row when a styling column changed. Key lookups
 * use a lower-cased index that keyChanged extends as keys first appear and that FindRowByKey
 * rebuilds after any removal or key change.
 */
#include "texttablemodel.h"

#include "textutil.h"

namespace {

// Decimal digits of a number: 9 gives 1, 120 gives 3.
int digitsOf(qsizetype number)
{
    return int(QString::number(number).size());
}

} // namespace

TextTableModel::TextTableModel(QString viewName, QList<GridColumn> columns, int keyColumn, int lineNumberColumn,
                               QObject* parent)
    : GridModel(std::move(viewName), std::move(columns), parent)
    , m_keyColumn(keyColumn)
    , m_lineNumberColumn(lineNumberColumn)
{
}

bool TextTableModel::stylesRow(int) const
{
    return false;
}

int TextTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TextTableModel::value(int row, int column) const
{
    if (column == m_lineNumberColumn) {
        // With 120 rows, row index 4 shows "005".
        return QStringLiteral("%1").arg(row + 1, digitsOf(m_rows.size()), 10, QLatin1Char('0'));
    }
    return m_rows[row][column];
}

void TextTableModel::setCell(int row, int column, const QString& text)
{
    setCells(row, {{column, text}});
}

void TextTableModel::setCells(int row, const QList<std::pair<int, QString>>& cells)
{
    if (row < 0 || row >= m_rows.size()) {
        return;
    }
    int first = int(columnCount());
    int last = -1;
    QStringList& values = m_rows[row];
    for (const auto& [column, whole] : cells) {
        const QString text = ShownText(whole, MaxCellLength);
        // Columns out of range and cells whose shown text is unchanged are skipped, so they raise
        // no signal.
        if (column < 0 || column >= columnCount() || values[column] == text) {
            continue;
        }
        // Called before the cell is overwritten, so it still sees the old key.
        if (column == m_keyColumn) {
            keyChanged(row, values[column], text);
        }
        values[column] = text;
        first = qMin(first, column);
        last = qMax(last, column);
        if (stylesRow(column)) {
            first = 0;
            last = int(columnCount()) - 1;
        }
    }
    if (last >= 0) {
        emit dataChanged(index(row, first), index(row, last));
    }
}

int TextTableModel::appendRow()
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    QStringList values;
    values.resize(columnCount());
    m_rows.append(std::move(values));
    endInsertRows();
    // Passes the row count before the append: going from 99 to 100 rows turns every number from
    // two digits to three.
    lineNumbersChanged(digitsOf(row));
    return row;
}

void TextTableModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size()) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    // Rows after the removed one move up, so stored row numbers are wrong until the next lookup
    // rebuilds them.
    m_keyIndexStale = true;
    endRemoveRows();
    lineNumbersChanged(digitsOf(m_rows.size() + 1));
}

void TextTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_keyIndex.clear();
    m_keyIndexStale = false;
    endResetModel();
}

void TextTableModel::lineNumbersChanged(int digitsBefore)
{
    // Every number's padding changes with the digits of the row count.
    if (m_lineNumberColumn >= 0 && !m_rows.isEmpty() && digitsOf(m_rows.size()) != digitsBefore) {
        emit dataChanged(index(0, m_lineNumberColumn), index(int(m_rows.size()) - 1, m_lineNumberColumn), {Qt::DisplayRole});
    }
}

void TextTableModel::keyChanged(int row, const QString& before, const QString& after)
{
    // A row getting its first key, the common case, joins the index; anything else rebuilds it.
    if (!before.isEmpty()) {
        m_keyIndexStale = true;
    }
    if (m_keyIndexStale || after.isEmpty()) {
        return;
    }
    const auto found = m_keyIndex.constFind(after.toLower());
    // Keeps the lowest row per key: if row 7 set "ab" first and row 2 sets it later, row 2
    // replaces it.
    if (found == m_keyIndex.cend() || *found > row) {
        m_keyIndex.insert(after.toLower(), row);
    }
}

int TextTableModel::FindRowByKey(const QString& key) const
{
    if (key.isEmpty() || m_keyColumn < 0) {
        return -1;
    }
    if (m_keyIndexStale) {
        m_keyIndex.clear();
        // Walking upward makes the lowest row the last insert, so it wins for duplicate keys.
        for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
            const QString& cell = m_rows[row][m_keyColumn];
            if (!cell.isEmpty()) {
                m_keyIndex.insert(cell.toLower(), row);
            }
        }
        m_keyIndexStale = false;
    }
    return m_keyIndex.value(key.toLower(), -1);
}
