/*
 * A table model with one row per plate. It has two fixed columns, then a pair of columns for each
 * day, backed by m_cells indexed by vehicle, then day. setVehicles clears the days, so setDays
 * must follow it. setDay writes cells silently, and one cellsWritten call then signals all day
 * columns at once. sheet renders the same texts with two header rows for export.
 */
#include "reportgrid.h"

#include "datetimetext.h"

#include <QLocale>

#include <cmath>

QVariant RoundedMileage(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    bool number = false;
    const double value = text.toDouble(&number);
    // A non-number, or an infinite or NaN value, is kept as text, which MileageText shows
    // unchanged.
    if (!number || !std::isfinite(value)) {
        return text;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(value * 100) / 100;
}

QString MileageText(const QVariant& mileage)
{
    if (mileage.typeId() == QMetaType::Double) {
        return QString::number(mileage.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    return mileage.toString();
}

ReportGridModel::ReportGridModel(ReportKind kind, QObject* parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
{
}

void ReportGridModel::setVehicles(const QStringList& plates)
{
    beginResetModel();
    m_plates = plates;
    m_days.clear();
    // Each plate gets an empty day list, which matches the cleared days.
    m_cells = QList<QList<ReportDay>>(plates.size());
    endResetModel();
}

void ReportGridModel::setDays(const QList<QDate>& days)
{
    beginResetModel();
    m_days = days;
    for (QList<ReportDay>& cells : m_cells) {
        // Default cells have an invalid received time, so day() reports none of them until setDay
        // fills them.
        cells = QList<ReportDay>(days.size());
    }
    endResetModel();
}

void ReportGridModel::setDay(int vehicle, int day, const ReportDay& value)
{
    // vehicle and day must lie within the sizes given by setVehicles and setDays; nothing checks
    // them here.
    m_cells[vehicle][day] = value;
}

void ReportGridModel::cellsWritten()
{
    // Only the day columns change. Nothing is emitted when there are no rows or no days.
    if (rowCount() > 0 && columnCount() > FixedColumns) {
        emit dataChanged(index(0, FixedColumns), index(rowCount() - 1, columnCount() - 1));
    }
}

const ReportDay* ReportGridModel::day(int vehicle, int day) const
{
    const ReportDay& cell = m_cells[vehicle][day];
    // Presence depends only on received, not on gpsTime or mileage.
    return cell.received.isValid() ? &cell : nullptr;
}

int ReportGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_plates.size());
}

int ReportGridModel::columnCount(const QModelIndex& parent) const
{
    // Example: 3 days give 2 + 6 = 8 columns.
    return parent.isValid() ? 0 : FixedColumns + 2 * int(m_days.size());
}

QString ReportGridModel::text(int row, int column) const
{
    if (column == 0) {
        return QString::number(row + 1);
    }
    if (column == 1) {
        return m_plates[row];
    }
    // Example: column 5 gives day (5-2)/2 = 1 and remainder 1, the received column. Column 4 is
    // day 1's GPS time or mileage.
    const ReportDay* cell = day(row, (column - FixedColumns) / 2);
    if (cell == nullptr) {
        return {};
    }
    if ((column - FixedColumns) % 2 == 1) {
        return DateTimeText::formatDateTime(cell->received);
    }
    return m_kind == ReportKind::Online ? DateTimeText::formatDateTime(cell->gpsTime) : MileageText(cell->mileage);
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return text(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignCenter);
    }
    return {};
}

QString ReportGridModel::caption(int column) const
{
    if (column < FixedColumns) {
        return column == 0 ? QStringLiteral("序号") : QStringLiteral("车牌号码");
    }
    if ((column - FixedColumns) % 2 == 1) {
        return QStringLiteral("接收时间");
    }
    return m_kind == ReportKind::Online ? QStringLiteral("GPS时间") : QStringLiteral("里程值");
}

QString ReportGridModel::groupCaption(int column) const
{
    return column < FixedColumns ? QStringLiteral("日期") : DateTimeText::formatDate(m_days[(column - FixedColumns) / 2]);
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        // Vertical headers and out-of-range sections fall back to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (role) {
    case Qt::DisplayRole:
        return caption(section);
    case GroupCaptionRole:
        return groupCaption(section);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

SheetContents ReportGridModel::sheet() const
{
    SheetContents contents;
    contents.headerRows = 2;
    QStringList groups;
    QStringList captions;
    // The loop steps by two. The fixed columns 0 and 1 form one pair, and each day forms another,
    // so a pair never straddles the fixed and day columns.
    for (int column = 0; column < columnCount(); column += 2) {
        // The group caption sits only in the first column of its pair, and the span covers the
        // second.
        groups << groupCaption(column) << QString();
        captions << caption(column) << caption(column + 1);
        contents.spans.append({0, column, column + 1});
    }
    contents.rows << groups << captions;
    for (int row = 0; row < rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columnCount(); ++column) {
            cells << text(row, column);
        }
        contents.rows << cells;
    }
    return contents;
}
