#pragma once

#include "fleetsimulator.h"

#include <QHash>
#include <QVariantList>

class OperationRelay;
class Storage;

// An operator's action as the OperationLog keeps it.
struct RecordedOperation {
    qint64 vehicleId = 0;
    QString target;
    int operateType = 0;
    QString content;
    QString scribe;
    QString userName;
    QDateTime received;
    // Passed on to the seats of the other GPS servers on the database, if any.
    bool relayed = false;
};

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
    void recordOperation(const RecordedOperation& operation);
    // Relayed operations are announced through it in the transaction that stores them.
    void setRelay(const OperationRelay* relay) { m_relay = relay; }

private:
    Storage& m_storage;
    const OperationRelay* m_relay = nullptr;
    QHash<qint64, QVariantList> m_last;
    QHash<QPair<qint64, QString>, QVariantList> m_daily;
    QDateTime m_lastFlush;
};
