/*
 * Presents VehicleDetail's flat list of rows as a two-level tree. The constructor groups
 * consecutive rows that share a category into Category entries. Each item's internal id names its
 * category, so index, parent, detailRow and indexOfRow convert between tree positions and flat row
 * numbers without stored pointers. Values are read and written in VehicleDetail by flat row. Its
 * textChanged and shown signals come back as dataChanged, either for one row or for every value
 * cell.
 */
#include "vehicledetailmodel.h"

#include "vehicledetail.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

namespace {

// Items of a category carry its position + 1; the categories themselves carry 0.
constexpr quintptr CategoryItem = 0;

} // namespace

VehicleDetailModel::VehicleDetailModel(VehicleDetail& detail, QObject* parent)
    : QAbstractItemModel(parent)
    , m_detail(detail)
{
    const std::vector<DetailLine>& rows = VehicleDetail::Rows();
    // Only adjacent rows are grouped. Categories A, A, B, A give three top-level items: A (first
    // row 0, 2 rows), B (2, 1) and A (3, 1).
    for (size_t i = 0; i < rows.size(); ++i) {
        if (m_categories.empty() || m_categories.back().name != rows[i].category) {
            m_categories.push_back({rows[i].category, qsizetype(i), 0});
        }
        ++m_categories.back().rowCount;
        // Filled in row order, so element i is the category of flat row i.
        m_categoryOfRow.push_back(int(m_categories.size()) - 1);
    }
    // The model keeps no copy and reads m_detail on every data call, so these signals are how the
    // view learns of changes. The detail object must outlive the model.
    connect(&m_detail, &VehicleDetail::textChanged, this, &VehicleDetailModel::rowChanged);
    connect(&m_detail, &VehicleDetail::shown, this, &VehicleDetailModel::allRowsChanged);
}

qsizetype VehicleDetailModel::detailRow(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == CategoryItem) {
        return -1;
    }
    // Example: category 2 with firstRow 10 has id 3, so its tree row 4 is flat row 10 + 4 = 14.
    return m_categories[index.internalId() - 1].firstRow + index.row();
}

const DetailLine* VehicleDetailModel::lineOf(const QModelIndex& index) const
{
    const qsizetype row = detailRow(index);
    return row < 0 ? nullptr : &VehicleDetail::Rows()[size_t(row)];
}

// The inverse of detailRow: flat row 14 in that category gives tree row 4 with id 3. row must be a
// valid flat row number.
QModelIndex VehicleDetailModel::indexOfRow(qsizetype row, int column) const
{
    const int category = m_categoryOfRow[size_t(row)];
    return createIndex(int(row - m_categories[size_t(category)].firstRow), column, quintptr(category + 1));
}

QModelIndex VehicleDetailModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    // A child takes its parent's row + 1 as its id, and a top-level item takes 0. hasIndex has
    // already refused rows outside rowCount.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : CategoryItem);
}

QModelIndex VehicleDetailModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == CategoryItem) {
        return {};
    }
    // A row item's parent is its category's caption cell, rebuilt from the id alone.
    return createIndex(int(child.internalId() - 1), CaptionColumn, CategoryItem);
}

int VehicleDetailModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        return int(m_categories.size());
    }
    // Only the caption column of a category has children; its value column has none.
    if (parent.internalId() == CategoryItem && parent.column() == CaptionColumn) {
        return m_categories[size_t(parent.row())].rowCount;
    }
    return 0;
}

int VehicleDetailModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant VehicleDetailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const DetailLine* line = lineOf(index);
    if (line == nullptr) {
        // A category shows its name in the caption column only. Its font is bold and its
        // background is the button colour in both columns.
        if (role == Qt::DisplayRole && index.column() == CaptionColumn) {
            return m_categories[size_t(index.row())].name;
        }
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::BackgroundRole) {
            return QGuiApplication::palette().button();
        }
        return {};
    }
    if (index.column() == CaptionColumn) {
        return role == Qt::DisplayRole ? QVariant(line->caption) : QVariant();
    }
    const QString& text = m_detail.text(detailRow(index));
    // A check row shows no text, only a check state. Exactly FlagChecked counts as checked, and
    // any other text counts as unchecked.
    if (line->editor == DetailEditor::Check) {
        return role == Qt::CheckStateRole ? QVariant(text == FlagChecked ? Qt::Checked : Qt::Unchecked) : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text;
    case Qt::ToolTipRole:
        // Empty text gives no tooltip rather than an empty one.
        return text.isEmpty() ? QVariant() : QVariant(text);
    default:
        return {};
    }
}

bool VehicleDetailModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const DetailLine* line = lineOf(index);
    // Only value cells of rows that are not read-only accept data. Categories, captions and
    // read-only rows refuse it.
    if (line == nullptr || index.column() != ValueColumn || line->readOnly) {
        return false;
    }
    if (line->editor == DetailEditor::Check) {
        if (role != Qt::CheckStateRole) {
            return false;
        }
        // The flag's text is stored, not the check state itself.
        m_detail.setText(detailRow(index),
                         (value.value<Qt::CheckState>() == Qt::Checked ? FlagChecked : FlagUnchecked).toString());
        return true;
    }
    if (role != Qt::EditRole) {
        return false;
    }
    // The value is stored as text, whatever its type.
    m_detail.setText(detailRow(index), value.toString());
    return true;
}

Qt::ItemFlags VehicleDetailModel::flags(const QModelIndex& index) const
{
    const DetailLine* line = lineOf(index);
    if (line == nullptr) {
        // Categories are enabled but can be neither selected nor edited.
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == ValueColumn && !line->readOnly) {
        // A check row is only checkable and never opens an editor. Other editable rows open the
        // delegate's editor.
        flags |= line->editor == DetailEditor::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return flags;
}

void VehicleDetailModel::rowChanged(qsizetype row)
{
    // Only the value cell is reported, because that is indexOfRow's default column.
    const QModelIndex changed = indexOfRow(row);
    emit dataChanged(changed, changed);
}

void VehicleDetailModel::allRowsChanged()
{
    for (size_t category = 0; category < m_categories.size(); ++category) {
        const QModelIndex parentIndex = index(int(category), CaptionColumn);
        // One dataChanged is sent per category, covering its value cells, because a single range
        // cannot span different parents. Every category holds at least one row, so the last index
        // is always valid.
        emit dataChanged(index(0, ValueColumn, parentIndex), index(m_categories[category].rowCount - 1, ValueColumn, parentIndex));
    }
}
