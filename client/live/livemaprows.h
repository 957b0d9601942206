#pragma once

#include "activevehiclerows.h"

class LiveTableModel;
class PositionHandler;

// The live table and the position handler's refresh records, as the map and address steps see
// them.
class LiveMapRows final : public ActiveVehicleRows {
public:
    LiveMapRows(LiveTableModel& liveTable, const PositionHandler& positions);

    int rowCount() const override;
    QString vehicleNumber(int row) const override;
    const TAC_LT_index* refreshRecord(const QString& vehicleNumber) const override;
    void setCorrectionTime(int row, const QString& time) override;
    void setAddress(int row, const QString& address) override;

private:
    LiveTableModel& m_liveTable;
    const PositionHandler& m_positions;
};
