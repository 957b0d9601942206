#include "seedtrack.h"

#include "datetimetext.h"
#include "fixtexts.h"
#include "seed.h"
#include "storage.h"

#include <QRandomGenerator>
#include <QStringBuilder>

#include <cmath>

namespace {

constexpr double CentreLongitude = 113.27;
constexpr double CentreLatitude = 23.12;
// Vehicles turn back towards the centre beyond this distance in degrees.
constexpr double Reach = 0.25;
constexpr double KilometresPerDegreeOfLatitude = 110.574;
constexpr double KilometresPerDegreeOfLongitudeAtTheEquator = 111.320;

// How a vehicle's day goes, in seconds: between reports while it drives, and how long its trips
// and its stops between them last; and whether its terminal reports the engine's start.
struct Pace {
    int drivingStep;
    int shortestTrip;
    int longestTrip;
    int shortestStop;
    int longestStop;
    bool engineStarts;
};

constexpr Pace WorkingDay{1800, 1800, 9000, 1200, 7200, false};
// The vehicles the demo follows run around the clock in shifts, so that any hour of today has
// track to show, and report every minute while they drive on the last days.
constexpr int DemoVehicles = 10;
constexpr int DenseDays = 3;
constexpr Pace AroundTheClock{1800, 1800, 5400, 600, 3600, false};
constexpr Pace Dense{60, 600, 3600, 600, 3600, true};
// Seconds between reports while the engine is off; at night the terminal sleeps and reports nothing.
constexpr int ParkedStep = 3600;
// No trip ends later in the day, so that a fix and its receipt fall on one day.
constexpr int LastSecond = 23 * 3600 + 50 * 60;
constexpr double LitresPerKilometre = 0.12;
constexpr int VehiclesPerInsert = 100;

const QString Valid = QStringLiteral("TRUE");
const QString NoFlag = QStringLiteral("0");

// A fix as the daily and the current last position hold it.
struct Position {
    QString gpsTime;
    QString received;
    double longitude = 0;
    double latitude = 0;
    double speed = 0;
    int head = 0;
    QString state;
    QString detail;
    double mileage = 0;

    QVariantList values() const { return {gpsTime, received, longitude, latitude, speed, head, state, detail, mileage, Valid}; }
};

class TrackSeeder {
public:
    TrackSeeder(Storage& storage, int days, const QDateTime& now)
        : m_storage(storage)
        , m_days(days)
        , m_now(now)
        , m_firstDay(now.date().addDays(-(days - 1)))
        , m_random(20261213)
    {
    }

    void seed(int vehicles)
    {
        for (int id = 1; id <= vehicles; ++id) {
            vehicleTrack(id);
            if (id % VehiclesPerInsert == 0) {
                store();
            }
        }
        store();
    }

private:
    struct Vehicle {
        int id = 0;
        QString plate;
        double longitude = 0;
        double latitude = 0;
        double heading = 0;
        double mileage = 0;
        double fuel = 0;
        // The working day, seconds from midnight.
        int start = 0;
        int end = 0;
        // Days off the air, from..to (exclusive).
        int outageFrom = 0;
        int outageTo = 0;
        // The daily odometer slip is due at this driving report of the day.
        int reportsToSlip = 0;
        Position newest;
    };

    double jitter(double range) { return (m_random.generateDouble() - 0.5) * range; }
    int between(int low, int high) { return int(m_random.bounded(low, high + 1)); }
    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }

    void vehicleTrack(int id)
    {
        Vehicle vehicle;
        vehicle.id = id;
        vehicle.plate = SeededPlate(id);
        vehicle.longitude = CentreLongitude + jitter(0.3);
        vehicle.latitude = CentreLatitude + jitter(0.3);
        vehicle.heading = between(0, 359);
        vehicle.mileage = between(1000, 120000);
        vehicle.fuel = between(20, 60);
        vehicle.start = between(5 * 3600 + 1800, 9 * 3600);
        vehicle.end = between(17 * 3600, 21 * 3600 + 1800);
        // Every eighth vehicle is off the air for days: in the workshop, or its terminal broken.
        if (id > DemoVehicles && id % 8 == 5) {
            vehicle.outageFrom = between(0, qMax(0, m_days - 2));
            vehicle.outageTo = vehicle.outageFrom + between(2, 8);
        }
        for (int day = 0; day < m_days; ++day) {
            dayOf(vehicle, day);
        }
        if (!vehicle.newest.gpsTime.isEmpty()) {
            m_last.append(QVariantList{id} + vehicle.newest.values());
        }
    }

    bool online(const Vehicle& vehicle, int day)
    {
        if (vehicle.id <= DemoVehicles) {
            return true;
        }
        if (day >= vehicle.outageFrom && day < vehicle.outageTo) {
            return false;
        }
        // Days of rest, most of them at the weekend.
        const int weekday = m_firstDay.addDays(day).dayOfWeek();
        return !chance(weekday == Qt::Sunday ? 25 : weekday == Qt::Saturday ? 12 : 4);
    }

    void dayOf(Vehicle& vehicle, int day)
    {
        if (!online(vehicle, day)) {
            return;
        }
        const QDate date = m_firstDay.addDays(day);
        m_dayText = DateTimeText::formatDate(date);
        m_dayPrefix = m_dayText + u' ';
        m_endOfToday = date == m_now.date() ? m_now.time().msecsSinceStartOfDay() / 1000 : 86400;
        m_temperature = between(18, 32);
        const bool demo = vehicle.id <= DemoVehicles;
        const Pace& pace = !demo ? WorkingDay : day >= m_days - DenseDays ? Dense : AroundTheClock;
        const int until = demo ? LastSecond : vehicle.end + between(-2400, 2400);
        // The first vehicle's odometer slips back once a day, for the history's analysis to find.
        vehicle.reportsToSlip = vehicle.id == 1 ? 2 : 0;
        const qsizetype before = m_fixes.size();
        int second = demo ? between(0, 600) : vehicle.start + between(-1200, 1200);
        while (second < until) {
            const int stopped = trip(vehicle, second, pace);
            if (stopped < 0) {
                break;
            }
            second = qMin(stopped + between(pace.shortestStop, pace.longestStop), until);
            if (!standing(vehicle, stopped, second)) {
                break;
            }
        }
        if (m_fixes.size() > before) {
            m_daily.append(QVariantList{vehicle.id, m_dayText} + vehicle.newest.values());
        }
    }

    // The engine off from one second to another: a report now and then; false once past now.
    bool standing(Vehicle& vehicle, int from, int to)
    {
        for (int at = from + ParkedStep; at < to; at += ParkedStep) {
            if (!report(vehicle, at, 0, false)) {
                return false;
            }
        }
        return true;
    }

    // From the engine's start to its stop, the vehicle moving in between: the second it stopped,
    // or -1 once past now.
    int trip(Vehicle& vehicle, int start, const Pace& pace)
    {
        if (pace.engineStarts && !report(vehicle, start, 0, true)) {
            return -1;
        }
        const int departure = start + between(30, 180);
        const int arrival = qMax(departure, qMin(departure + between(pace.shortestTrip, pace.longestTrip), LastSecond));
        const bool expressway = chance(15);
        const double cruise = expressway ? between(70, 95) : between(25, 55);
        double speed = 0;
        int last = departure;
        // Speeds drift about the trip's cruising speed, a little from one minute to the next.
        const double drift = qMin(30.0, 6 + pace.drivingStep / 60.0);
        for (int at = departure + pace.drivingStep; at < arrival; at += pace.drivingStep) {
            const double from = speed > 0 ? speed : cruise;
            // Now and then a red light.
            const double next =
                !expressway && chance(6) ? 0 : qBound(5.0, std::round(from + (cruise - from) * 0.3 + jitter(drift)), 115.0);
            move(vehicle, (speed + next) / 2 * (at - last) / 3600);
            speed = next;
            last = at;
            if (vehicle.reportsToSlip > 0 && --vehicle.reportsToSlip == 0) {
                vehicle.mileage = vehicle.newest.mileage - 0.2;
            }
            if (!report(vehicle, at, speed, true)) {
                return -1;
            }
            steer(vehicle, pace.drivingStep);
        }
        move(vehicle, speed / 2 * (arrival - last) / 3600);
        if (vehicle.fuel < 15) {
            vehicle.fuel = between(55, 60);
        }
        return report(vehicle, arrival, 0, false) ? arrival : -1;
    }

    void move(Vehicle& vehicle, double kilometres)
    {
        const double heading = vehicle.heading * M_PI / 180;
        vehicle.longitude += kilometres * std::sin(heading)
            / (KilometresPerDegreeOfLongitudeAtTheEquator * std::cos(vehicle.latitude * M_PI / 180));
        vehicle.latitude += kilometres * std::cos(heading) / KilometresPerDegreeOfLatitude;
        vehicle.mileage += kilometres;
        vehicle.fuel = qMax(0.0, vehicle.fuel - kilometres * LitresPerKilometre);
    }

    // Roads bend a little and turn at junctions; beyond the reach they lead back to the centre.
    void steer(Vehicle& vehicle, int step)
    {
        const double east = vehicle.longitude - CentreLongitude;
        const double north = vehicle.latitude - CentreLatitude;
        if (std::abs(east) > Reach || std::abs(north) > Reach) {
            vehicle.heading = std::fmod(std::atan2(-east, -north) * 180 / M_PI + 360, 360);
            return;
        }
        const double share = qMin(1.0, step / double(WorkingDay.drivingStep));
        const double turn = m_random.generateDouble() < share * 0.6 ? (chance(50) ? 90 : -90) : jitter(8 + 32 * share);
        vehicle.heading = std::fmod(vehicle.heading + turn + 360, 360);
    }

    // Stores a fix at that second of the day; false, storing nothing, once past now.
    bool report(Vehicle& vehicle, int second, double speed, bool accOn)
    {
        if (second > m_endOfToday) {
            return false;
        }
        const QString gps = m_dayPrefix % clockText(second);
        const QString received = m_dayPrefix % clockText(second + between(1, 5));
        const double longitude = std::round(vehicle.longitude * 1e6) / 1e6;
        const double latitude = std::round(vehicle.latitude * 1e6) / 1e6;
        const int head = int(vehicle.heading);
        const QString state = FixTexts::state(accOn);
        const QString detail = FixTexts::detail(speed, speed > FixTexts::SpeedingKmh, false);
        const double mileage = std::round(vehicle.mileage * 1000) / 1000;
        m_fixes.append({vehicle.id, vehicle.plate, gps, received, longitude, latitude, speed, head, state, detail, mileage,
                        std::round(vehicle.fuel * 10) / 10, m_temperature, NoFlag, Valid});
        vehicle.newest = {gps, received, longitude, latitude, speed, head, state, detail, mileage};
        return true;
    }

    const QString& clockText(int second)
    {
        QString& text = m_clock[second];
        if (text.isNull()) {
            text = DateTimeText::formatTime(QTime::fromMSecsSinceStartOfDay(second * 1000));
        }
        return text;
    }

    void store()
    {
        m_storage.insert(u"GpsTrack"_qs,
                         {u"MobileID"_qs, u"CarCode"_qs, u"GpsTime"_qs, u"RecvTime"_qs, u"Longitude"_qs, u"Latitude"_qs,
                          u"Speed"_qs, u"Head"_qs, u"GpsState"_qs, u"UserStatu"_qs, u"Mileages"_qs, u"OilCapacity"_qs,
                          u"Temperature"_qs, u"Flag"_qs, u"GpsValid"_qs},
                         m_fixes);
        const QStringList positionColumns = {u"GpsTime"_qs, u"Recvtime"_qs, u"Longitude"_qs, u"Latitude"_qs, u"Speed"_qs,
                                             u"Head"_qs, u"GpsState"_qs, u"UserStatu"_qs, u"Mileages"_qs, u"GpsValid"_qs};
        m_storage.insert(u"EveryDayLastGpsLog"_qs, QStringList{u"MobileID"_qs, u"LogDay"_qs} + positionColumns, m_daily);
        m_storage.insert(u"LastGpsLog"_qs, QStringList{u"MobileID"_qs} + positionColumns, m_last);
        m_fixes.clear();
        m_daily.clear();
        m_last.clear();
    }

    Storage& m_storage;
    const int m_days;
    const QDateTime m_now;
    const QDate m_firstDay;
    QRandomGenerator m_random;
    // "HH:mm:ss" of each second of a day, made as they are needed.
    QList<QString> m_clock = QList<QString>(86400);
    QString m_dayText;
    QString m_dayPrefix;
    int m_endOfToday = 0;
    int m_temperature = 0;
    QList<QVariantList> m_fixes;
    QList<QVariantList> m_daily;
    QList<QVariantList> m_last;
};

} // namespace

void SeedTrack(Storage& storage, int vehicles, int days, const QDateTime& now)
{
    if (days > 0) {
        TrackSeeder(storage, days, now).seed(vehicles);
    }
}
