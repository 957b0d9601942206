/*
 * Holds the imported sheet as rows of strings, with the headers at index 0, and shows the other
 * rows to views as a table model in which model row r is data row r+1. Per-cell comments sit in a
 * hash keyed by data row and column. Loading pads the rows to one width and appends the status
 * column. setCell and comment emit dataChanged for their one cell so that views repaint it.
 */
#include "rollcallsheet.h"

#include "textutil.h"

#include <QColor>

#include <algorithm>

RollCallSheet::RollCallSheet(QObject* parent)
    : QAbstractTableModel(parent)
{
    clear();
}

void RollCallSheet::clear()
{
    beginResetModel();
    // One row holding one empty header keeps m_rows non-empty, which the first() calls in
    // columnCount, headerData, plateColumn and statusColumn rely on.
    m_rows = {QStringList{QString()}};
    m_comments.clear();
    endResetModel();
}

void RollCallSheet::load(const Sheet& sheet)
{
    beginResetModel();
    // An empty sheet still gets a header row, so after padding it has only the status column.
    m_rows = sheet.rows.isEmpty() ? QList<QStringList>{QStringList()} : sheet.rows;
    m_comments.clear();
    qsizetype width = 0;
    for (const QStringList& row : std::as_const(m_rows)) {
        width = std::max(width, row.size());
    }
    for (QStringList& row : m_rows) {
        while (row.size() < width) {
            row.append(QString());
        }
        // Each row gets one cell past the widest: rows of 3 and 5 cells both become 6, and the
        // header's sixth cell takes the status caption.
        row.append(QString());
    }
    m_rows.first().last() = StatusCaption;
    endResetModel();
}

int RollCallSheet::plateColumn() const
{
    const QStringList& headers = m_rows.first();
    for (const QString& wanted : {QStringLiteral("车牌号"), QStringLiteral("车辆牌号"), QStringLiteral("车辆牌照")}) {
        for (qsizetype column = 0; column < headers.size(); ++column) {
            if (TrimText(headers[column]).compare(wanted, Qt::CaseInsensitive) == 0) {
                return int(column);
            }
        }
    }
    return -1;
}

int RollCallSheet::statusColumn() const
{
    // lastIndexOf finds the appended column even when a loaded header already reads "执行状态".
    return int(m_rows.first().lastIndexOf(StatusCaption));
}

QString RollCallSheet::cell(int dataRow, int column) const
{
    return m_rows.value(dataRow).value(column);
}

void RollCallSheet::setCell(int dataRow, int column, const QString& text)
{
    if (dataRow < 1 || dataRow >= m_rows.size() || column < 0 || column >= m_rows[dataRow].size()) {
        return;
    }
    m_rows[dataRow][column] = text;
    emit dataChanged(index(dataRow - 1, column), index(dataRow - 1, column));
}

void RollCallSheet::comment(int dataRow, int column, const QString& text, bool failed)
{
    if (dataRow < 1 || dataRow >= m_rows.size() || column < 0) {
        return;
    }
    // A later comment on the same cell replaces the earlier one.
    m_comments.insert({dataRow, column}, {dataRow, column, text, failed});
    emit dataChanged(index(dataRow - 1, column), index(dataRow - 1, column));
}

QList<CellComment> RollCallSheet::comments() const
{
    QList<CellComment> all = m_comments.values();
    // The hash has no order, so comments are sorted by row and then by column.
    std::sort(all.begin(), all.end(), [](const CellComment& a, const CellComment& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    return all;
}

int RollCallSheet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : dataRows();
}

int RollCallSheet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.first().size());
}

QVariant RollCallSheet::data(const QModelIndex& index, int role) const
{
    const int dataRow = index.row() + 1;
    const auto comment = m_comments.constFind({dataRow, index.column()});
    switch (role) {
    case Qt::DisplayRole: return cell(dataRow, index.column());
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::ToolTipRole: return comment != m_comments.cend() ? QVariant(comment->text) : QVariant();
    case Qt::BackgroundRole:
        // Failed and passed comments get different backgrounds; cells without a comment keep the
        // view's default.
        return comment != m_comments.cend() ? QVariant(QColor(comment->failed ? 0xFFC7CE : 0xC6EFCE)) : QVariant();
    default: return {};
    }
}

QVariant RollCallSheet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    return orientation == Qt::Horizontal ? QVariant(m_rows.first().value(section)) : QVariant(section + 1);
}
