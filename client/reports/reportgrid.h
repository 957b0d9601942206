#pragma once

#include "sheetfile.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QVariant>

enum class ReportKind { Online, Mileage };

// A vehicle of a report, as the grid it was chosen in gave it.
struct Tcar_dianming_list {
    QString vehicleId;
    // Upper-cased.
    QString plate;
};

// A vehicle's last report of one day.
struct ReportDay {
    QDateTime gpsTime;
    QDateTime received;
    // The mileage rounded to two decimals, the text as it came when it is no number, null when none.
    QVariant mileage;
};

// A mileage text rounded to two decimals, halves to even; the text itself when it is no number,
// null when it is empty.
QVariant RoundedMileage(const QString& text);
// Its shortest decimal form.
QString MileageText(const QVariant& mileage);

// The report grid "mingxigrid": "序号" and "车牌号码" under "日期", then for each day of the range
// a pair of columns under the day's date: "GPS时间" or "里程值", and "接收时间".
class ReportGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // The caption above a column, the same for the columns it spans.
    static constexpr int GroupCaptionRole = Qt::UserRole + 1;
    static constexpr int FixedColumns = 2;

    explicit ReportGridModel(ReportKind kind, QObject* parent = nullptr);

    // A row per plate, in order, with no days.
    void setVehicles(const QStringList& plates);
    // The day columns, every cell empty.
    void setDays(const QList<QDate>& days);
    // Fills a cell quietly; cellsWritten tells the views.
    void setDay(int vehicle, int day, const ReportDay& value);
    void cellsWritten();

    ReportKind kind() const { return m_kind; }
    const QList<QDate>& days() const { return m_days; }
    int vehicleCount() const { return int(m_plates.size()); }
    // Null for a day without a report.
    const ReportDay* day(int vehicle, int day) const;

    // Both header rows and every row as text, the captions spanning their columns.
    SheetContents sheet() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(int row, int column) const;
    QString caption(int column) const;
    QString groupCaption(int column) const;

    ReportKind m_kind;
    QStringList m_plates;
    QList<QDate> m_days;
    // Per vehicle, per day; a day without a received time had no report.
    QList<QList<ReportDay>> m_cells;
};
