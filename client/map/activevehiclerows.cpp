/*
 * Checks whether a queued map line still applies: its row still shows the same vehicle, and no
 * newer line of the same kind has overtaken it.
 */
#include "activevehiclerows.h"

#include "mapdisplayline.h"
#include "queueitems.h"

bool RowStillHolds(const ActiveVehicleRows& rows, const MapDisplayFix& fix)
{
    return fix.row >= 0 && fix.row < rows.rowCount() && rows.vehicleNumber(fix.row) == fix.vehicleNumber;
}

bool Overtaken(const ActiveVehicleRows& rows, const MapDisplayFix& fix, QDateTime TAC_LT_index::*lastTime,
               double limitSeconds)
{
    const TAC_LT_index* record = rows.refreshRecord(fix.vehicleNumber);
    if (record == nullptr) {
        return true;
    }
    const QDateTime& last = record->*lastTime;
    // Times that do not read leave the line in.
    if (!fix.fixTime.isValid() || !last.isValid()) {
        return false;
    }
    // E.g. a fix at 10:00:00 with a limit of 30 is dropped when the record says 09:59:59 or
    // 10:00:31.
    return last < fix.fixTime || double(fix.fixTime.secsTo(last)) > limitSeconds;
}
