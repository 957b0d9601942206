#include "fleetrecorder.h"

#include "datetimetext.h"
#include "operationrelay.h"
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

FleetRecorder::~FleetRecorder()
{
    try {
        flushLastPositions();
    } catch (const std::exception& error) {
        qWarning("last positions not written: %s", error.what());
    }
}

void FleetRecorder::recordFixes(const QList<SimFix>& fixes, const QDateTime& received)
{
    const QString receivedText = DateTimeText::formatDateTime(received);
    QList<QVariantList> track;
    for (const SimFix& fix : fixes) {
        const QString gpsTime = DateTimeText::formatDateTime(fix.gpsTime);
        const QString valid = fix.valid ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        const QVariantList position = {gpsTime, receivedText, fix.longitude, fix.latitude, fix.speed, fix.direction,
                                       fix.status, fix.detail, fix.vehicle->mileage, valid};
        track.append({fix.vehicle->id, fix.vehicle->plate, gpsTime, receivedText, fix.longitude, fix.latitude, fix.speed,
                      fix.direction, fix.status, fix.detail, fix.vehicle->mileage, 0.0, 0.0, QStringLiteral("0"), valid});
        m_last.insert(fix.vehicle->id, QVariantList{fix.vehicle->id} + position);
        const QString day = DateTimeText::formatDate(fix.gpsTime.date());
        m_daily.insert({fix.vehicle->id, day}, QVariantList{fix.vehicle->id, day} + position);
    }
    m_storage.transaction();
    try {
        m_storage.insert(QStringLiteral("GpsTrack"),
                         {QStringLiteral("MobileID"), QStringLiteral("CarCode"), QStringLiteral("GpsTime"),
                          QStringLiteral("RecvTime"), QStringLiteral("Longitude"), QStringLiteral("Latitude"),
                          QStringLiteral("Speed"), QStringLiteral("Head"), QStringLiteral("GpsState"),
                          QStringLiteral("UserStatu"), QStringLiteral("Mileages"), QStringLiteral("OilCapacity"),
                          QStringLiteral("Temperature"), QStringLiteral("Flag"), QStringLiteral("GpsValid")},
                         track);
        m_storage.commit();
    } catch (...) {
        m_storage.rollback();
        throw;
    }
    if (!m_lastFlush.isValid()) {
        m_lastFlush = received;
    }
    if (m_lastFlush.secsTo(received) >= LastPositionSeconds) {
        flushLastPositions();
        m_lastFlush = received;
    }
}

void FleetRecorder::flushLastPositions()
{
    if (m_last.isEmpty() && m_daily.isEmpty()) {
        return;
    }
    const QStringList positionColumns = PositionColumns.split(QStringLiteral(", "));
    m_storage.transaction();
    try {
        m_storage.insert(QStringLiteral("LastGpsLog"), QStringList{QStringLiteral("MobileID")} + positionColumns,
                         m_last.values(), QStringLiteral("ON CONFLICT (MobileID) DO UPDATE SET ") + PositionUpdate);
        m_storage.insert(QStringLiteral("EveryDayLastGpsLog"),
                         QStringList{QStringLiteral("MobileID"), QStringLiteral("LogDay")} + positionColumns, m_daily.values(),
                         QStringLiteral("ON CONFLICT (MobileID, LogDay) DO UPDATE SET ") + PositionUpdate);
        m_storage.commit();
    } catch (...) {
        m_storage.rollback();
        throw;
    }
    m_last.clear();
    m_daily.clear();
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

void FleetRecorder::recordOperation(const RecordedOperation& operation)
{
    const QString insert = QStringLiteral("INSERT INTO OperationLog (MobileID, Target, OperateType, OperateContent, "
                                          "OperateScribe, UserName, RecvTime) VALUES (?,?,?,?,?,?,?)");
    const QVariantList values = {operation.vehicleId, operation.target,   operation.operateType,
                                 operation.content,   operation.scribe,   operation.userName,
                                 DateTimeText::formatDateTime(operation.received)};
    if (!operation.relayed || m_relay == nullptr) {
        m_storage.execute(insert, values);
        return;
    }
    m_storage.inTransaction([&] {
        const ResultSet stored =
            m_storage.query(insert + QStringLiteral(" RETURNING LogId"), values, {{QStringLiteral("LogId"), ColumnType::Integer}});
        m_storage.notify(OperationRelay::Channel, m_relay->announcement(stored.rows.value(0).value(0).toLongLong()));
    });
}
