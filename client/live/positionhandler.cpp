/*
 * Handles position reports from the link. OnRecvGps drops them during list refresh or replay and
 * logs any exception, and process writes each report into the vehicle's position record. For
 * monitored vehicles, the per-vehicle refresh times in activecar_lastgpstime_index decide whether
 * refreshRow rewrites the live row and which map-display lines go to MapHandOff. The active
 * target, the vehicle the map follows, bypasses both intervals.
 */
#include "positionhandler.h"

#include "carinfo.h"
#include "clock.h"
#include "linkrecords.h"
#include "livetablemodel.h"
#include "mapdisplayline.h"
#include "maphandoff.h"
#include "mapstate.h"
#include "monitorflags.h"
#include "registries.h"
#include "runlog.h"
#include "sysconfig.h"
#include "textutil.h"

#include <cmath>
#include <exception>

namespace {

// A missing earlier report counts from the zero date of the classic time format.
const QDateTime NoTime(QDate(1899, 12, 30), QTime(0, 0));

constexpr qint64 OfflineSeconds = 3600;

// Distance in seconds whatever the order, so a report timed earlier than the stored time still
// counts its gap.
qint64 secondsBetween(const QDateTime& a, const QDateTime& b)
{
    return std::llabs(a.secsTo(b));
}

} // namespace

PositionHandler::PositionHandler(Registries& registries, LiveTableModel& liveTable, const SysConfig& config,
                                 const MonitorFlags& flags, const Clock& clock, MapHandOff& map,
                                 const MapState& mapState)
    : m_registries(registries)
    , m_liveTable(liveTable)
    , m_config(config)
    , m_flags(flags)
    , m_clock(clock)
    , m_map(map)
    , m_mapState(mapState)
{
}

bool PositionHandler::IsActiveTarget(const TCarInfo& car) const
{
    // Plates are compared after TrimText and upper-casing, so "ab 1" matches a stored " AB 1";
    // with the map switch off no vehicle is active.
    return m_config.isOn(&SysConfig::ditu_on_off) && TrimText(car.plate).toUpper() == TrimText(m_mapState.active_cart).toUpper();
}

void PositionHandler::OnRecvGps(const QString& target, const TGpsData& gpsData)
{
    if (m_flags.ListRefreshing || m_flags.ReplayMode) {
        return;
    }
    try {
        process(target, gpsData);
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("定位数据:") + QString::fromLocal8Bit(error.what()));
    }
}

void PositionHandler::process(const QString& target, const TGpsData& gpsData)
{
    TCarInfo* car = m_registries.FindCarByTerminalScan(target);
    if (car == nullptr) {
        return;
    }
    const QDateTime now = m_clock.now();
    TGpsInfo& info = car->position;
    info.lastReceiveTime = now;
    info.gpsTime = gpsData.gpsTime;
    info.longitude = gpsData.longitude;
    info.latitude = gpsData.latitude;
    info.speed = gpsData.speed;
    info.direction = gpsData.direction;
    info.valid = gpsData.valid;
    info.detailText = gpsData.detailText;
    info.statusText = gpsData.statusText;
    info.updateTime = now;
    // The first report has no previous time and counts from NoTime, so its interval is a huge
    // number of seconds, above IntervalLimitSeconds.
    info.reportInterval = double(secondsBetween(info.previousGpsTime.isValid() ? info.previousGpsTime : NoTime, gpsData.gpsTime));
    info.previousGpsTime = gpsData.gpsTime;
    // The position record is kept for every known vehicle; only monitored ones go on to the table
    // and the map.
    if (car->monitoringState == MonitoringState::NotMonitored) {
        return;
    }

    const bool active = IsActiveTarget(*car);
    bool positionDue = true;
    bool addressDue = true;
    auto times = activecar_lastgpstime_index.find(car->vehicleId);
    if (times == activecar_lastgpstime_index.end()) {
        // A vehicle's first report after it enters the index is always due and stamps both times.
        activecar_lastgpstime_index.insert(car->vehicleId, {car->plate.toUpper(), gpsData.gpsTime, gpsData.gpsTime});
    } else {
        // Example: car_pos_refresht is 30 and the last refresh was at 10:00:00; a report at
        // 10:00:20 is not due, while one at 10:00:31 is and becomes the new mark.
        positionDue = active
            || secondsBetween(times->lastPositionRefreshTime, gpsData.gpsTime) >= m_config.numberOf(&SysConfig::car_pos_refresht);
        if (positionDue) {
            times->lastPositionRefreshTime = gpsData.gpsTime;
        }
        addressDue = active
            || secondsBetween(times->lastAddressRequestTime, gpsData.gpsTime) >= m_config.numberOf(&SysConfig::car_addr_refresht);
        if (addressDue) {
            times->lastAddressRequestTime = gpsData.gpsTime;
        }
    }

    const bool mapOn = m_config.isOn(&SysConfig::ditu_on_off);
    // Nothing to write or hand on; with the map off, an address being due does not count.
    if (!positionDue && !active && !(mapOn && addressDue)) {
        return;
    }
    // Live rows are keyed by the vehicle id as decimal text; a monitored vehicle without a row is
    // skipped.
    const int row = m_liveTable.FindRowByKey(QString::number(car->vehicleId));
    if (row < 0) {
        return;
    }
    if (positionDue || active) {
        refreshRow(row, *car);
    }
    if (!mapOn) {
        return;
    }
    const QString line = mapDisplayLine(row, *car);
    // The active target's line goes only to the active channels, never to the interval-bound map
    // and address queues.
    if (active) {
        m_map.queueActive(line);
        return;
    }
    if (m_config.isOn(&SysConfig::link_ditu_show) && positionDue) {
        m_map.queueMap(line);
    }
    if (m_config.isOn(&SysConfig::ditu_ad_getrealtime) && addressDue) {
        m_map.queueAddress(line);
    }
}

void PositionHandler::refreshRow(int row, const TCarInfo& car)
{
    const TGpsInfo& info = car.position;
    LiveReport report;
    report.gpsTime = info.gpsTime;
    report.status = TrimText(info.statusText);
    report.longitude = info.longitude;
    report.latitude = info.latitude;
    report.speed = int(info.speed);
    report.detail = TrimText(info.detailText);
    // A report more than an hour off the clock, in either direction, shows the vehicle offline
    // whatever its speed.
    if (secondsBetween(info.gpsTime, m_clock.now()) > OfflineSeconds) {
        report.movement = Movement::Offline;
    } else {
        report.movement = report.speed > 0 ? Movement::Driving : Movement::Parked;
    }
    report.intervalSeconds = qint64(info.reportInterval);
    report.valid = info.valid;
    report.direction = info.direction;
    m_liveTable.change(row, [row, &report](LiveRow& written) {
        written.serial = row + 1;
        written.report = std::move(report);
    });
}

QString PositionHandler::mapDisplayLine(int row, const TCarInfo& car) const
{
    const TGpsInfo& info = car.position;
    return MapDisplayLine({TrimText(car.plate).toUpper(), info.gpsTime, info.longitude, info.latitude, int(info.speed),
                           TrimText(info.statusText), TrimText(info.detailText), DirectionName(info.direction), row,
                           car.vehicleId});
}
