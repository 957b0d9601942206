#pragma once

#include "fleetsimulator.h"

class Storage;

// Keeps what the GPS server sees for the history queries: every fix in the track, the current
// and the daily last position of each vehicle, the alarms and the operators' operations.
class FleetRecorder {
public:
    explicit FleetRecorder(Storage& storage);

    void recordFixes(const QList<SimFix>& fixes, const QDateTime& received);
    void recordAlarm(const SimAlarm& alarm, const QDateTime& received);
    void recordOperation(qint64 vehicleId, const QString& target, int operateType, const QString& content,
                         const QString& scribe, const QString& userName, const QDateTime& received);

private:
    Storage& m_storage;
};
