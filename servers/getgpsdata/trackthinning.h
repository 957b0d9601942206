#pragma once

#include "historyrecord.h"

#include <QList>

// A lighter track, for the query types that need not show every fix: a fix is kept when at
// least spacingSeconds of GPS time have passed since the last kept one, or when its state
// (GpsState: ACC, alarms) differs from the last kept one's; the first and the last fix are
// always kept. The fixes come ordered by GPS time.
QList<HistoryRecord> ThinTrack(const QList<HistoryRecord>& fixes, int spacingSeconds);
