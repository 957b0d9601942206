#pragma once

#include "historyrow.h"
#include "recordtablemodel.h"

#include <QColor>

namespace HistoryColumn {
enum : int {
    Number,
    VehicleNumber,
    Plate,
    GpsTime,
    RecvTime,
    Longitude,
    Latitude,
    Speed,
    Direction,
    GpsState,
    UserStatus,
    CumulativeMileage,
    Mileage,
    Oil,
    Temperature,
    Place,
    Flag,
    RecordId,
    Valid,
    Correction,
    Replay,
    Anomaly,
};
}

// The history grid "car_historyTableView1": the rows of the last query, anomalous ones
// highlighted in the configured colour.
class HistoryTableModel final : public RecordTableModel<HistoryRow> {
    Q_OBJECT

public:
    explicit HistoryTableModel(QObject* parent = nullptr);

    // Operation and alarm records name the two status columns "消息类型" and "详细内容".
    void setRecordCaptions(bool records);
    // "$00BBGGRR"; a text that does not read keeps the colour.
    void setAnomalyColour(const QString& colour);

    static std::optional<QColor> ParseColour(const QString& text);
    static QString FormatColour(const QColor& colour);

protected:
    std::optional<RowColours> rowColours(int row) const override;

private:
    QColor m_anomalyColour;
};
