#include "fleetrecorder.h"

#include "datetimetext.h"
#include "storage.h"

namespace {

const QString PositionColumns =
    QStringLiteral("GpsTime, Recvtime, Longitude, Latitude, Speed, Head, GpsState, UserStatu, Mileages, GpsValid");
const QString PositionUpdate = QStringLiteral(
    "GpsTime=excluded.GpsTime, Recvtime=excluded.Recvtime, Longitude=excluded.Longitude, Latitude=excluded.Latitude, "
    "Speed=excluded.Speed, Head=excluded.Head, GpsState=excluded.GpsState, UserStatu=excluded.UserStatu, "
    "Mileages=excluded.Mileages, GpsValid=excluded.GpsValid");

} // namespace

FleetRecorder::FleetRecorder(Storage& storage)
    : m_storage(storage)
{
}

void FleetRecorder::recordFixes(const QList<SimFix>& fixes, const QDateTime& received)
{
    if (fixes.isEmpty()) {
        return;
    }
    static const QString track = QStringLiteral(
        "INSERT INTO GpsTrack (MobileID, CarCode, GpsTime, RecvTime, Longitude, Latitude, Speed, Head, GpsState, "
        "UserStatu, Mileages, OilCapacity, Temperature, Flag, GpsValid) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    static const QString last = QStringLiteral("INSERT INTO LastGpsLog (MobileID, %1) VALUES (?,?,?,?,?,?,?,?,?,?,?) "
                                                "ON CONFLICT (MobileID) DO UPDATE SET %2")
                                    .arg(PositionColumns, PositionUpdate);
    static const QString daily = QStringLiteral("INSERT INTO EveryDayLastGpsLog (MobileID, LogDay, %1) VALUES "
                                                "(?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT (MobileID, LogDay) DO UPDATE SET %2")
                                     .arg(PositionColumns, PositionUpdate);
    const QString receivedText = DateTimeText::formatDateTime(received);
    m_storage.transaction();
    try {
        for (const SimFix& fix : fixes) {
            const QString gpsTime = DateTimeText::formatDateTime(fix.gpsTime);
            const QString valid = fix.valid ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            const QVariantList position = {gpsTime, receivedText, fix.longitude, fix.latitude, fix.speed, fix.direction,
                                           fix.status, fix.detail, fix.vehicle->mileage, valid};
            m_storage.execute(track, QVariantList{fix.vehicle->id, fix.vehicle->plate, gpsTime, receivedText, fix.longitude,
                                                  fix.latitude, fix.speed, fix.direction, fix.status, fix.detail,
                                                  fix.vehicle->mileage, 0.0, 0.0, QStringLiteral("0"), valid});
            m_storage.execute(last, QVariantList{fix.vehicle->id} + position);
            m_storage.execute(daily, QVariantList{fix.vehicle->id, fix.gpsTime.date().toString(u"yyyy-MM-dd")} + position);
        }
        m_storage.commit();
    } catch (...) {
        m_storage.rollback();
        throw;
    }
}

void FleetRecorder::recordAlarm(const SimAlarm& alarm, const QDateTime& received)
{
    m_storage.execute(QStringLiteral("INSERT INTO AlarmLog (MobileID, Target, AlarmClass, AlarmName, AlarmDescription, "
                                     "AlarmTime, RecvTime, Longitude, Latitude, Speed, Head, GpsValid) VALUES "
                                     "(?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {alarm.vehicle->id, alarm.vehicle->terminal, alarm.alarmClass, alarm.name, alarm.description,
                       DateTimeText::formatDateTime(alarm.time), DateTimeText::formatDateTime(received),
                       alarm.vehicle->longitude, alarm.vehicle->latitude, alarm.speed, alarm.vehicle->heading,
                       QStringLiteral("TRUE")});
}

void FleetRecorder::recordOperation(qint64 vehicleId, const QString& target, int operateType, const QString& content,
                                    const QString& scribe, const QString& userName, const QDateTime& received)
{
    m_storage.execute(QStringLiteral("INSERT INTO OperationLog (MobileID, Target, OperateType, OperateContent, "
                                     "OperateScribe, UserName, RecvTime) VALUES (?,?,?,?,?,?,?)"),
                      {vehicleId, target, operateType, content, scribe, userName, DateTimeText::formatDateTime(received)});
}
