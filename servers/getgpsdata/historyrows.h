#pragma once

#include "historyrecord.h"

#include <QList>

struct StatementRows;

// The rows of the history statements as records: the track (GpsTrack) field for field;
// operations (OperationLog) with their kind's name as message type and the note, command,
// handling or message as content; alarms (AlarmLog) with the alarm's name and description.
// Operations and alarms take the plate from the vehicle.
namespace HistoryRows {

QList<HistoryRecord> track(const StatementRows& rows);
QList<HistoryRecord> operations(const StatementRows& rows, const QString& plate);
QList<HistoryRecord> alarms(const StatementRows& rows, const QString& plate);

} // namespace HistoryRows
