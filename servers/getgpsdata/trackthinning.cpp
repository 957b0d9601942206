#include "trackthinning.h"

QList<HistoryRecord> ThinTrack(const QList<HistoryRecord>& fixes, int spacingSeconds)
{
    QList<HistoryRecord> kept;
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        const HistoryRecord& fix = fixes[i];
        if (kept.isEmpty() || i == fixes.size() - 1 || fix.gpsState != kept.last().gpsState
            || kept.last().gpsTime.secsTo(fix.gpsTime) >= spacingSeconds) {
            kept.append(fix);
        }
    }
    return kept;
}
