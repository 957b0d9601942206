#pragma once

#include <QDateTime>
#include <QString>

struct MapDisplayFix;

struct TAC_LT_index;

// What the map and address steps need of the active-vehicle grid and the refresh records of
// its vehicles.
class ActiveVehicleRows {
public:
    virtual ~ActiveVehicleRows() = default;
    virtual int rowCount() const = 0;
    // The row's "车辆编号".
    virtual QString vehicleNumber(int row) const = 0;
    // nullptr when the vehicle has none.
    virtual const TAC_LT_index* refreshRecord(const QString& vehicleNumber) const = 0;
    virtual void setCorrectionTime(int row, const QString& time) = 0;
    virtual void setAddress(int row, const QString& address) = 0;
};

// The line's row still holds its vehicle: the table has not changed under it since it was queued.
bool RowStillHolds(const ActiveVehicleRows& rows, const MapDisplayFix& fix);
// An ordinary line to drop: its vehicle has no refresh record, or newer lines overtook it (the
// record's time of that kind is before the fix, or after it by more than limitSeconds).
bool Overtaken(const ActiveVehicleRows& rows, const MapDisplayFix& fix, QDateTime TAC_LT_index::*lastTime,
               double limitSeconds);
