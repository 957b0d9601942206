#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// A fix as stored: copied out of the simulated vehicle, so that the writer never reads what the
// simulator is changing.
struct TrackFix {
    qint64 vehicleId = 0;
    QString plate;
    QDateTime gpsTime;
    QDateTime received;
    double longitude = 0;
    double latitude = 0;
    double speed = 0;
    int direction = 0;
    QString status;
    QString detail;
    double mileage = 0;
    bool valid = true;
};

struct AlarmRecord {
    qint64 vehicleId = 0;
    QString target;
    int alarmClass = 0;
    QString name;
    QString description;
    QDateTime time;
    QDateTime received;
    double longitude = 0;
    double latitude = 0;
    double speed = 0;
    int heading = 0;
};

// An operator's action (a command, a note, alarm handling, an owner message) as the
// OperationLog keeps it.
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

// Records written together in one transaction; batches queued while the writer was busy are
// joined into one.
struct WriteBatch {
    QList<TrackFix> fixes;
    QList<AlarmRecord> alarms;
    QList<RecordedOperation> operations;

    qsizetype size() const { return fixes.size() + alarms.size() + operations.size(); }
    bool isEmpty() const { return size() == 0; }
    void append(WriteBatch&& other)
    {
        fixes.append(std::move(other.fixes));
        alarms.append(std::move(other.alarms));
        operations.append(std::move(other.operations));
    }
};
