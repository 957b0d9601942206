/*
 * Turns the values a subclass gives through value() into what views ask for by role: display text,
 * check states, sort keys, row colours and column captions. A Boolean value always becomes a check
 * box and never text, a string is cut to MaxCellLength, and cell() gives the same text for
 * copying. Columns are fixed at construction or replaced, inside a model reset, with
 * replaceColumns.
 */
#include "gridmodel.h"

#include "textutil.h"

GridModel::GridModel(QString viewName, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_viewName(std::move(viewName))
    , m_columns(std::move(columns))
{
}

void GridModel::replaceColumns(QList<GridColumn> columns)
{
    // Emits nothing itself; the caller's reset tells the views the columns changed.
    m_columns = std::move(columns);
}

// A linear scan; with duplicate names the first one wins.
int GridModel::columnNamed(QStringView name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name == name) {
            return i;
        }
    }
    return -1;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no columns, so no cell has children.
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::sortValue(int row, int column) const
{
    // By default a cell sorts by its raw value, so numbers sort as numbers rather than as text.
    return value(row, column);
}

std::optional<RowColours> GridModel::rowColours(int) const
{
    return std::nullopt;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    // Rows and columns past the end, as after the data shrinks, give no data.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant shown = value(index.row(), index.column());
        // A Boolean has no text, so the view draws only the check box.
        if (shown.metaType().id() == QMetaType::Bool) {
            return {};
        }
        if (shown.metaType().id() == QMetaType::QString) {
            // Only strings are cut; numbers are passed on for the view to format.
            return ShownText(shown.toString(), MaxCellLength);
        }
        return shown;
    }
    case Qt::CheckStateRole: {
        const QVariant shown = value(index.row(), index.column());
        if (shown.metaType().id() != QMetaType::Bool) {
            return {};
        }
        // Returns the enum value, which the view reads as a check state.
        return shown.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    case SortRole:
        return sortValue(index.row(), index.column());
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // Both colour roles come from one call per role; with no colours the view's palette
        // applies.
        const std::optional<RowColours> colours = rowColours(index.row());
        if (!colours) {
            return {};
        }
        return role == Qt::BackgroundRole ? colours->background : colours->foreground;
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return {};
    }
    const GridColumn& column = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return column.caption;
    case Qt::UserRole:
        // The column's object name, for example view "cars" and column "plate" give "carsplate".
        return m_viewName + column.name;
    case SampleTextRole:
        // The caption stands in for an empty sample, so a column starts at least as wide as its
        // header.
        return column.sample.isEmpty() ? column.caption : column.sample;
    default:
        return {};
    }
}

QString GridModel::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size()) {
        return {};
    }
    const QVariant shown = value(row, column);
    if (shown.metaType().id() == QMetaType::Bool) {
        // Matches the 1 and 0 a check box gives when exported as text.
        return shown.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return ShownText(shown.toString(), MaxCellLength);
}

QColor ReadableTextColour(const QColor& background)
{
    // A weighted brightness on 0 to 255 with weights 299, 587 and 114 per mille: pure red (255, 0,
    // 0) gives 76 and takes white, yellow (255, 255, 0) gives 225 and takes black.
    const int luminance = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luminance >= 140 ? QColor(Qt::black) : QColor(Qt::white);
}
