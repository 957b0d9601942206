#pragma once

#include "writebatch.h"

#include <QSet>

#include <functional>

class Storage;

// Writes what the GPS server sees for the history queries, a batch in one transaction: every
// fix in the track, the current and the daily last position of each vehicle in it, the alarms
// and the operators' operations. A crash thus never leaves a last position behind its track.
// On PostgreSQL the track has a partition per day.
class FleetRecorder {
public:
    using Log = std::function<void(const QString&)>;

    FleetRecorder(Storage& storage, Log log);

    void write(const WriteBatch& batch);
    // Relayed operations are announced in the transaction that stores them, as this server
    // instance's; not at all while it is empty.
    void setRelay(const QString& instance) { m_relayInstance = instance; }

private:
    // Each day's partition of the track, and the next day's, before the first fix of the day.
    void addTrackPartitions(const WriteBatch& batch);
    void writeTrack(const WriteBatch& batch);
    void writeLastPositions(const WriteBatch& batch);
    void writeAlarms(const WriteBatch& batch);
    void writeOperations(const WriteBatch& batch);
    // The text of a time; fixes of one step share theirs, so the last one is kept.
    QString timeText(const QDateTime& time);

    Storage& m_storage;
    const Log m_log;
    QSet<QDate> m_partitionedDays;
    QString m_relayInstance;
    QDateTime m_lastTime;
    QString m_lastTimeText;
};
