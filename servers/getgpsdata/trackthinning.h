#pragma once

#include "historyrecord.h"

#include <QList>

#include <optional>

// A lighter track, for the query types that need not show every fix: a fix is kept when at
// least spacingSeconds of GPS time have passed since the last kept one, or when its state
// (GpsState: ACC, alarms) differs from the last kept one's; the first and the last fix are
// always kept. The fixes come one by one, ordered by GPS time, so a track of any length is
// thinned in the memory of two fixes.
class TrackThinning {
public:
    explicit TrackThinning(int spacingSeconds);

    // Appends the fix to kept when it is kept.
    void add(const HistoryRecord& fix, QList<HistoryRecord>& kept);
    // Appends the last fix when it was not kept yet.
    void finish(QList<HistoryRecord>& kept);

private:
    int m_spacingSeconds;
    std::optional<HistoryRecord> m_lastKept;
    // The newest fix, when it was not kept.
    std::optional<HistoryRecord> m_passed;
};
