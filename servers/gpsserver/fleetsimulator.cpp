/*
 * Simulates a fleet of terminals. The constructor gives each vehicle a mode, a position near the
 * centre, a heading, a speed and a staggered first report, all from a seeded generator, and
 * indexes the vehicles by terminal and by id. advance moves every due vehicle and returns its
 * fixes. alarms raises alarms at an average rate, and the command methods change a vehicle's
 * interval, fuel or mode through the id index. SimFix and SimAlarm hold pointers into the vehicle
 * list, and the two maps hold indexes into it.
 */
#include "fleetsimulator.h"

#include "fixtexts.h"
#include "jt808vocabulary.h"
#include "storage.h"

#include <cmath>

namespace {

// Converts kilometres to degrees in move; the same factor is used for longitude and latitude.
constexpr double KilometresPerDegree = 111.0;
// Vehicles turn back towards the centre beyond this distance in degrees.
constexpr double Reach = 0.25;

} // namespace

// Built once, on the first call, from a function-local static. Each kind takes its alarm class
// from Jt808AlarmKinds at its JT808 bit, so every bit listed must index that list.
const QList<SimAlarmKind>& SimAlarmKinds()
{
    static const QList<SimAlarmKind> kinds = [] {
        struct Raised {
            int jt808Bit;
            const char16_t* name;
            const char16_t* description;
        };
        constexpr Raised raised[] = {
            {0, u"紧急报警(SOS)：3次", u"驾驶员按下紧急按钮"},
            {5, u"天线开路报警", u"天线开路"},
            {1, u"超速报警", u"超速行驶中"},
            {27, u"非法点火报警", u"非法点火"},
            {8, u"主电源断电报警", u"主电源断开"},
        };
        QList<SimAlarmKind> list;
        for (const Raised& kind : raised) {
            list.append({Jt808AlarmKinds()[kind.jt808Bit].alarmClass, kind.jt808Bit, QString::fromUtf16(kind.name),
                         QString::fromUtf16(kind.description)});
        }
        return list;
    }();
    return kinds;
}

// With the same seed and vehicle order, the fleet starts the same way, because each vehicle draws
// the same number of random values.
FleetSimulator::FleetSimulator(QList<SimVehicle> vehicles, const Options& options, const QDateTime& now)
    : m_options(options)
    , m_vehicles(std::move(vehicles))
    , m_random(options.seed)
{
    for (qsizetype i = 0; i < m_vehicles.size(); ++i) {
        SimVehicle& vehicle = m_vehicles[i];
        // Every twentieth vehicle is silent (offline) and every tenth stays parked.
        vehicle.mode = i % 20 == 19 ? SimVehicle::Mode::Silent
            : i % 10 == 4            ? SimVehicle::Mode::Parked
                                     : SimVehicle::Mode::Moving;
        // Starting offsets lie within half of Reach (±0.125 degrees) of the centre. Headings are
        // 0, 90, 180 or 270, and moving speeds run from 20 to 89.
        vehicle.longitude = options.centreLongitude + (m_random.generateDouble() - 0.5) * Reach;
        vehicle.latitude = options.centreLatitude + (m_random.generateDouble() - 0.5) * Reach;
        vehicle.heading = int(m_random.bounded(4u)) * 90;
        vehicle.speed = vehicle.mode == SimVehicle::Mode::Moving ? 20 + m_random.bounded(70u) : 0;
        // Drawn for every vehicle, so that the fleet moves the same whatever it has stored.
        const double firstMileage = 1000 + m_random.bounded(100000u);
        // A stored odometer reading wins; a vehicle with none has 0 here from LoadSimVehicles and
        // takes the drawn value.
        if (vehicle.mileage <= 0) {
            vehicle.mileage = firstMileage;
        }
        // Spreads first reports over one interval, so that they do not all arrive in the same
        // step.
        vehicle.nextReport = now.addMSecs(qint64(m_random.bounded(quint32(options.intervalSeconds * 1000))));
        m_byTerminal.insert(vehicle.terminal, i);
        m_byId.insert(vehicle.id, i);
    }
}

int FleetSimulator::intervalOf(const SimVehicle& vehicle) const
{
    return vehicle.commandedInterval > 0 ? vehicle.commandedInterval : m_options.intervalSeconds;
}

// Only Moving vehicles with fuel move. One step in ten turns 90 degrees left or right. Heading 0
// is north: sin moves longitude and cos moves latitude. Speed wanders by up to ±10 within 10 to
// 110. For example, 60 km/h for 30 s is 0.5 km, or about 0.0045 degrees.
void FleetSimulator::move(SimVehicle& vehicle, double seconds)
{
    if (vehicle.mode != SimVehicle::Mode::Moving || vehicle.fuelCut) {
        return;
    }
    if (m_random.bounded(10u) == 0) {
        vehicle.heading = (vehicle.heading + (m_random.bounded(2u) == 0 ? 90 : 270)) % 360;
    }
    // Beyond Reach on either axis, the heading points straight back towards the centre, overriding
    // the random turn; the longitude check wins when both axes are out.
    if (std::abs(vehicle.longitude - m_options.centreLongitude) > Reach) {
        vehicle.heading = vehicle.longitude > m_options.centreLongitude ? 270 : 90;
    } else if (std::abs(vehicle.latitude - m_options.centreLatitude) > Reach) {
        vehicle.heading = vehicle.latitude > m_options.centreLatitude ? 180 : 0;
    }
    vehicle.speed = qBound(10.0, vehicle.speed + (m_random.generateDouble() - 0.5) * 20, 110.0);
    const double kilometres = vehicle.speed * seconds / 3600;
    const double degrees = kilometres / KilometresPerDegree;
    vehicle.longitude += degrees * std::sin(vehicle.heading * M_PI / 180);
    vehicle.latitude += degrees * std::cos(vehicle.heading * M_PI / 180);
    vehicle.mileage += kilometres;
}

SimFix FleetSimulator::fixOf(const SimVehicle& vehicle, const QDateTime& now) const
{
    SimFix fix;
    fix.vehicle = &vehicle;
    fix.gpsTime = now;
    fix.longitude = vehicle.longitude;
    fix.latitude = vehicle.latitude;
    fix.speed = vehicle.speed;
    fix.direction = vehicle.heading;
    fix.mileage = vehicle.mileage;
    // A vehicle with its fuel cut reports speed 0 in its detail and a non-moving state, even in
    // Moving mode.
    const bool moving = vehicle.mode == SimVehicle::Mode::Moving && !vehicle.fuelCut;
    fix.detail = FixTexts::detail(moving ? vehicle.speed : 0, moving && vehicle.speed > FixTexts::SpeedingKmh, vehicle.fuelCut);
    fix.status = FixTexts::state(moving);
    return fix;
}

QList<SimFix> FleetSimulator::advance(const QDateTime& now)
{
    QList<SimFix> fixes;
    for (SimVehicle& vehicle : m_vehicles) {
        if (!IsSimulated(vehicle) || vehicle.nextReport > now) {
            continue;
        }
        const int interval = intervalOf(vehicle);
        // The vehicle moves by its full interval, not by the time that actually passed since its
        // last report.
        move(vehicle, interval);
        fixes.append(fixOf(vehicle, now));
        // A positive count decrements with each report. At zero, the vehicle returns to its
        // default interval and to -1, which means no limit.
        if (vehicle.commandedReports > 0 && --vehicle.commandedReports == 0) {
            vehicle.commandedInterval = 0;
            vehicle.commandedReports = -1;
        }
        // A report more than half an interval late (the fleet waited for the database) starts the
        // vehicle's rhythm anew, so that its next report does not follow at once.
        const bool late = vehicle.nextReport.msecsTo(now) > interval * 500;
        // intervalOf is read again because the countdown above may just have restored the default
        // interval.
        vehicle.nextReport = (late ? now : vehicle.nextReport).addSecs(intervalOf(vehicle));
    }
    return fixes;
}

QList<SimAlarm> FleetSimulator::alarms(const QDateTime& now, double elapsedSeconds)
{
    QList<SimAlarm> raised;
    // Fractional alarms carry over between calls. At 0.1 per second in 4-second steps, the debt
    // goes 0.4, 0.8, 1.2, then one alarm is raised and 0.2 remains.
    m_alarmDebt += m_options.alarmsPerSecond * elapsedSeconds;
    while (m_alarmDebt >= 1 && !m_vehicles.isEmpty()) {
        // The unit is spent before the vehicle is checked, so a draw that lands on a vehicle that
        // is not simulated raises nothing. With no vehicles, the debt only grows.
        m_alarmDebt -= 1;
        const SimVehicle& vehicle = m_vehicles[qsizetype(m_random.bounded(quint32(m_vehicles.size())))];
        if (!IsSimulated(vehicle)) {
            continue;
        }
        const QList<SimAlarmKind>& kinds = SimAlarmKinds();
        raised.append({&vehicle, &kinds[qsizetype(m_random.bounded(quint32(kinds.size())))], now, vehicle.speed});
    }
    return raised;
}

// Reports the vehicle where it is, without moving it or changing its schedule.
std::optional<SimFix> FleetSimulator::reportNow(qint64 vehicleId, const QDateTime& now)
{
    SimVehicle* vehicle = byId(vehicleId);
    if (vehicle == nullptr || !IsSimulated(*vehicle)) {
        return std::nullopt;
    }
    return fixOf(*vehicle, now);
}

// reportEvery resets commandedReports to -1, so the count must be set after it.
void FleetSimulator::trackFor(qint64 vehicleId, int seconds, int reports, const QDateTime& now)
{
    SimVehicle* vehicle = byId(vehicleId);
    if (vehicle == nullptr) {
        return;
    }
    if (reports <= 0) {
        vehicle->commandedInterval = 0;
        vehicle->commandedReports = -1;
        return;
    }
    reportEvery(vehicleId, seconds, now);
    vehicle->commandedReports = reports;
}

// A negative interval becomes 0, which means the default interval. The schedule restarts from now.
void FleetSimulator::reportEvery(qint64 vehicleId, int seconds, const QDateTime& now)
{
    if (SimVehicle* vehicle = byId(vehicleId)) {
        vehicle->commandedInterval = qMax(0, seconds);
        vehicle->commandedReports = -1;
        vehicle->nextReport = now.addSecs(intervalOf(*vehicle));
    }
}

// Speed drops to 0, and move leaves the vehicle where it is. After restoreFuel, the next move
// lifts the speed to at least 10 through qBound.
void FleetSimulator::cutFuel(qint64 vehicleId)
{
    if (SimVehicle* vehicle = byId(vehicleId)) {
        vehicle->fuelCut = true;
        vehicle->speed = 0;
    }
}

void FleetSimulator::restoreFuel(qint64 vehicleId)
{
    if (SimVehicle* vehicle = byId(vehicleId)) {
        vehicle->fuelCut = false;
    }
}

// External mode and zero speed stop move from moving the vehicle.
void FleetSimulator::handOver(qint64 vehicleId)
{
    if (SimVehicle* vehicle = byId(vehicleId)) {
        vehicle->mode = SimVehicle::Mode::External;
        vehicle->speed = 0;
    }
}

SimVehicle* FleetSimulator::byTerminal(const QString& terminal)
{
    const auto found = m_byTerminal.constFind(terminal);
    return found == m_byTerminal.cend() ? nullptr : &m_vehicles[*found];
}

SimVehicle* FleetSimulator::byId(qint64 id)
{
    const auto found = m_byId.constFind(id);
    return found == m_byId.cend() ? nullptr : &m_vehicles[*found];
}

// Rows are ordered by ID, so a positive limit keeps the lowest ids, and each vehicle's mode by
// index stays stable between runs. A limit of zero or less keeps every vehicle. A vehicle without
// a LastGpsLog row gets mileage 0.
QList<SimVehicle> LoadSimVehicles(Storage& storage, int limit)
{
    // A vehicle's odometer goes on from its last stored position.
    const ResultSet rows = storage.query(
        QStringLiteral("SELECT m.ID, m.Mobile_ID, m.Mobile_Consumer_ID, m.Mobile_VehicleRegistration, l.Mileages, m.Mobile_Sim, "
                       "m.Mobile_TypeName FROM Mobile_Info m "
                       "LEFT JOIN LastGpsLog l ON l.MobileID = m.ID ORDER BY m.ID"),
        {},
        {{QStringLiteral("ID"), ColumnType::Integer}, {QStringLiteral("Mobile_ID"), ColumnType::Text},
         {QStringLiteral("Mobile_Consumer_ID"), ColumnType::Text}, {QStringLiteral("Mobile_VehicleRegistration"), ColumnType::Text},
         {QStringLiteral("Mileages"), ColumnType::Real}, {QStringLiteral("Mobile_Sim"), ColumnType::Text},
         {QStringLiteral("Mobile_TypeName"), ColumnType::Text}});
    QList<SimVehicle> vehicles;
    for (const QVariantList& row : rows.rows) {
        if (limit > 0 && vehicles.size() >= limit) {
            break;
        }
        SimVehicle vehicle;
        vehicle.id = row[0].toLongLong();
        vehicle.terminal = row[1].toString().trimmed();
        vehicle.customerId = row[2].toString().trimmed();
        vehicle.plate = row[3].toString().trimmed();
        vehicle.mileage = row[4].toDouble();
        vehicle.sim = row[5].toString().trimmed();
        vehicle.model = row[6].toString().trimmed();
        vehicles.append(vehicle);
    }
    return vehicles;
}
