#include "texttablemodel.h"

#include "textutil.h"

namespace {

int digitsOf(qsizetype number)
{
    return int(QString::number(number).size());
}

} // namespace

TextTableModel::TextTableModel(QString viewName, QList<GridColumn> columns, int keyColumn, int lineNumberColumn,
                               QObject* parent)
    : QAbstractTableModel(parent)
    , m_viewName(std::move(viewName))
    , m_columns(std::move(columns))
    , m_keyColumn(keyColumn)
    , m_lineNumberColumn(lineNumberColumn)
{
}

std::optional<RowColours> TextTableModel::rowColours(int) const
{
    return std::nullopt;
}

bool TextTableModel::stylesRow(int) const
{
    return false;
}

int TextTableModel::columnNamed(QStringView name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name == name) {
            return i;
        }
    }
    return -1;
}

int TextTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        const std::optional<RowColours> colours = rowColours(index.row());
        if (!colours) {
            return {};
        }
        return role == Qt::BackgroundRole ? colours->background : colours->foreground;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (index.column() == m_lineNumberColumn) {
        return QStringLiteral("%1").arg(index.row() + 1, digitsOf(m_rows.size()), 10, QLatin1Char('0'));
    }
    return cell(index.row(), index.column());
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_columns[section].caption.toString();
    }
    if (role == Qt::UserRole) {
        return m_viewName + m_columns[section].name.toString();
    }
    if (role == SampleTextRole) {
        const GridColumn& column = m_columns[section];
        return (column.sample.isEmpty() ? column.caption : column.sample).toString();
    }
    return {};
}

QString TextTableModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size()) {
        return {};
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
    int first = int(m_columns.size());
    int last = -1;
    QStringList& values = m_rows[row];
    for (const auto& [column, whole] : cells) {
        const QString text = ShownText(whole, MaxCellLength);
        if (column < 0 || column >= m_columns.size() || values[column] == text) {
            continue;
        }
        if (column == m_keyColumn) {
            keyChanged(row, values[column], text);
        }
        values[column] = text;
        first = qMin(first, column);
        last = qMax(last, column);
        if (stylesRow(column)) {
            first = 0;
            last = int(m_columns.size()) - 1;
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
    values.resize(m_columns.size());
    m_rows.append(std::move(values));
    endInsertRows();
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
