#pragma once

#include "fleetsimulator.h"

#include <QHash>
#include <QVariantList>

class Storage;

// Keeps what the GPS server sees for the history queries: every fix in the track, the current
// and the daily last position of each vehicle, the alarms and the operators' operations. The
// last positions are written every few seconds, each vehicle's latest only.
class FleetRecorder {
public:
    static constexpr qint64 LastPositionSeconds = 10;

    explicit FleetRecorder(Storage& storage);
    ~FleetRecorder();
    // Writes the last positions held back so far.
    void flushLastPositions();

    void recordFixes(const QList<SimFix>& fixes, const QDateTime& received);
    void recordAlarm(const SimAlarm& alarm, const QDateTime& received);
    void recordOperation(qint64 vehicleId, const QString& target, int operateType, const QString& content,
                         const QString& scribe, const QString& userName, const QDateTime& received);

private:
    Storage& m_storage;
    QHash<qint64, QVariantList> m_last;
    QHash<QPair<qint64, QString>, QVariantList> m_daily;
    QDateTime m_lastFlush;
};
