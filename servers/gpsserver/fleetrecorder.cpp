/*
 * Turns a WriteBatch into SQL writes for the history tables. write first makes sure the day
 * partitions exist, outside the transaction. Then, in one transaction, it inserts track rows,
 * upserts the current and daily last positions, inserts alarms, and inserts operations, announcing
 * each relayed one. Each column list fixes the order in which the matching row builder must put
 * its values. Times of fixes go through a one-entry text cache that is shared across calls.
 */
#include "fleetrecorder.h"

#include "datetimetext.h"
#include "operationrelay.h"
#include "storage.h"

#include <QHash>

namespace {

// Shared by LastGpsLog and EveryDayLastGpsLog. The position lambda in writeLastPositions must
// produce its values in this order.
const QStringList PositionColumns = {u"GpsTime"_qs,  u"Recvtime"_qs,  u"Longitude"_qs, u"Latitude"_qs, u"Speed"_qs,
                                     u"Head"_qs,     u"GpsState"_qs,  u"UserStatu"_qs, u"Mileages"_qs, u"GpsValid"_qs};
// On conflict, overwrites every position column with the incoming row's, leaving MobileID and
// LogDay as they are.
const QString PositionUpdate = QStringLiteral(
    "GpsTime=excluded.GpsTime, Recvtime=excluded.Recvtime, Longitude=excluded.Longitude, Latitude=excluded.Latitude, "
    "Speed=excluded.Speed, Head=excluded.Head, GpsState=excluded.GpsState, UserStatu=excluded.UserStatu, "
    "Mileages=excluded.Mileages, GpsValid=excluded.GpsValid");
// Fifteen columns; writeTrack fills OilCapacity and Temperature with 0.0 and Flag with "0".
const QStringList TrackColumns = {u"MobileID"_qs,   u"CarCode"_qs,   u"GpsTime"_qs,    u"RecvTime"_qs, u"Longitude"_qs,
                                  u"Latitude"_qs,   u"Speed"_qs,     u"Head"_qs,       u"GpsState"_qs, u"UserStatu"_qs,
                                  u"Mileages"_qs,   u"OilCapacity"_qs, u"Temperature"_qs, u"Flag"_qs,   u"GpsValid"_qs};
const QStringList AlarmColumns = {u"MobileID"_qs, u"Target"_qs,   u"AlarmClass"_qs, u"AlarmName"_qs, u"AlarmDescription"_qs,
                                  u"AlarmTime"_qs, u"RecvTime"_qs, u"Longitude"_qs,  u"Latitude"_qs,  u"Speed"_qs,
                                  u"Head"_qs,      u"GpsValid"_qs};
const QStringList OperationColumns = {u"MobileID"_qs,      u"Target"_qs,   u"OperateType"_qs, u"OperateContent"_qs,
                                      u"OperateScribe"_qs, u"UserName"_qs, u"RecvTime"_qs};

// GpsValid is stored as the text TRUE or FALSE, never as a boolean.
QString validText(bool valid)
{
    return valid ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

FleetRecorder::FleetRecorder(Storage& storage, Log log)
    : m_storage(storage)
    , m_log(std::move(log))
{
}

// A day goes into the set before its partitions are tried, so this recorder never retries a day
// whose partition failed; the failure is only logged. A fix on the 13th requests partitions for
// the 13th and 14th. A later first fix on the 14th requests the 14th again together with the 15th.
void FleetRecorder::addTrackPartitions(const WriteBatch& batch)
{
    for (const TrackFix& fix : batch.fixes) {
        const QDate day = fix.gpsTime.date();
        if (m_partitionedDays.contains(day)) {
            continue;
        }
        m_partitionedDays.insert(day);
        for (const QDate& partition : {day, day.addDays(1)}) {
            try {
                m_storage.addDayPartition(FleetTable(u"GpsTrack"), partition);
            } catch (const StorageError& error) {
                m_log(QStringLiteral("gpsserver: the track of %1 stays in the default partition: %2")
                          .arg(DateTimeText::formatDate(partition), QString::fromLocal8Bit(error.what())));
            }
        }
    }
}

// One-entry cache: consecutive calls with an equal time reuse the last text instead of formatting
// again. A new time replaces the entry.
QString FleetRecorder::timeText(const QDateTime& time)
{
    if (time != m_lastTime) {
        m_lastTime = time;
        m_lastTimeText = DateTimeText::formatDateTime(time);
    }
    return m_lastTimeText;
}

// Partitions are added before the transaction opens. The four writes then commit or fail together.
void FleetRecorder::write(const WriteBatch& batch)
{
    addTrackPartitions(batch);
    m_storage.inTransaction([&] {
        writeTrack(batch);
        writeLastPositions(batch);
        writeAlarms(batch);
        writeOperations(batch);
    });
}

void FleetRecorder::writeTrack(const WriteBatch& batch)
{
    QList<QVariantList> rows;
    rows.reserve(batch.fixes.size());
    for (const TrackFix& fix : batch.fixes) {
        rows.append({fix.vehicleId, fix.plate, timeText(fix.gpsTime), timeText(fix.received), fix.longitude, fix.latitude,
                     fix.speed, fix.direction, fix.status, fix.detail, fix.mileage, 0.0, 0.0, QStringLiteral("0"),
                     validText(fix.valid)});
    }
    m_storage.insert(QStringLiteral("GpsTrack"), TrackColumns, rows);
}

void FleetRecorder::writeLastPositions(const WriteBatch& batch)
{
    // Each vehicle's newest fix of the batch, and of each day in it.
    QHash<qint64, const TrackFix*> newest;
    // Keyed by vehicle and GPS date, so a batch that crosses midnight gives a vehicle one daily
    // row for each day.
    QHash<QPair<qint64, QDate>, const TrackFix*> newestOfDay;
    // "<=" lets a later fix in the batch win a tie of equal GPS times.
    const auto keepNewer = [](const TrackFix*& held, const TrackFix& fix) {
        if (held == nullptr || held->gpsTime <= fix.gpsTime) {
            held = &fix;
        }
    };
    for (const TrackFix& fix : batch.fixes) {
        keepNewer(newest[fix.vehicleId], fix);
        keepNewer(newestOfDay[{fix.vehicleId, fix.gpsTime.date()}], fix);
    }
    const auto position = [this](const TrackFix& fix) {
        return QVariantList{timeText(fix.gpsTime), timeText(fix.received), fix.longitude, fix.latitude, fix.speed,
                            fix.direction,        fix.status,              fix.detail,    fix.mileage,  validText(fix.valid)};
    };
    QList<QVariantList> last;
    last.reserve(newest.size());
    // QHash iteration order is arbitrary, so the rows go to the insert in no particular vehicle
    // order.
    for (const TrackFix* fix : std::as_const(newest)) {
        last.append(QVariantList{fix->vehicleId} + position(*fix));
    }
    QList<QVariantList> daily;
    daily.reserve(newestOfDay.size());
    for (const TrackFix* fix : std::as_const(newestOfDay)) {
        daily.append(QVariantList{fix->vehicleId, DateTimeText::formatDate(fix->gpsTime.date())} + position(*fix));
    }
    // A fix that a terminal uploads late never takes the place of a newer one.
    m_storage.insert(QStringLiteral("LastGpsLog"), QStringList{u"MobileID"_qs} + PositionColumns, last,
                     QStringLiteral("ON CONFLICT (MobileID) DO UPDATE SET ") + PositionUpdate
                         + QStringLiteral(" WHERE LastGpsLog.GpsTime <= excluded.GpsTime"));
    // One row per vehicle and day, with LogDay taken from the fix's GPS date. The WHERE clause
    // keeps a stored newer fix for that day, as it does for LastGpsLog.
    m_storage.insert(QStringLiteral("EveryDayLastGpsLog"), QStringList{u"MobileID"_qs, u"LogDay"_qs} + PositionColumns, daily,
                     QStringLiteral("ON CONFLICT (MobileID, LogDay) DO UPDATE SET ") + PositionUpdate
                         + QStringLiteral(" WHERE EveryDayLastGpsLog.GpsTime <= excluded.GpsTime"));
}

void FleetRecorder::writeAlarms(const WriteBatch& batch)
{
    QList<QVariantList> rows;
    rows.reserve(batch.alarms.size());
    for (const AlarmRecord& alarm : batch.alarms) {
        // Alarms are always written as valid. Their times are formatted directly rather than
        // through timeText.
        rows.append({alarm.vehicleId, alarm.target, alarm.alarmClass, alarm.name, alarm.description,
                     DateTimeText::formatDateTime(alarm.time), DateTimeText::formatDateTime(alarm.received), alarm.longitude,
                     alarm.latitude, alarm.speed, alarm.heading, validText(true)});
    }
    m_storage.insert(QStringLiteral("AlarmLog"), AlarmColumns, rows);
}

void FleetRecorder::writeOperations(const WriteBatch& batch)
{
    // The seven placeholders follow OperationColumns, and the values below must keep that order.
    const QString insert = QStringLiteral("INSERT INTO OperationLog (%1) VALUES (?,?,?,?,?,?,?)").arg(OperationColumns.join(u','));
    for (const RecordedOperation& operation : batch.operations) {
        const QVariantList values = {operation.vehicleId, operation.target,   operation.operateType,
                                     operation.content,   operation.scribe,   operation.userName,
                                     DateTimeText::formatDateTime(operation.received)};
        // A plain insert when the operation is not relayed or no relay instance is set.
        if (!operation.relayed || m_relayInstance.isEmpty()) {
            m_storage.execute(insert, values);
            continue;
        }
        // RETURNING LogId gives the new row's id for the announcement. The notify runs inside the
        // same transaction as the insert. If no row comes back, QList::value yields an invalid
        // variant and the id becomes 0.
        const ResultSet stored =
            m_storage.query(insert + QStringLiteral(" RETURNING LogId"), values, {{QStringLiteral("LogId"), ColumnType::Integer}});
        m_storage.notify(OperationRelay::Channel, OperationRelay::announcement(m_relayInstance, stored.rows.value(0).value(0).toLongLong()));
    }
}
