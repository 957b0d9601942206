#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QString>

class Storage;

// One vehicle of the simulated fleet.
struct SimVehicle {
    // External: a real terminal reports for the vehicle, the simulator leaves it alone.
    enum class Mode { Moving, Parked, Silent, External };

    qint64 id = 0;
    QString terminal;
    QString customerId;
    QString plate;
    // The SIM number and the terminal model's name.
    QString sim;
    QString model;
    // Its reports travel over a simulated JT/T 808 terminal's connection.
    bool viaJt808 = false;
    Mode mode = Mode::Moving;
    double longitude = 0;
    double latitude = 0;
    // Roads run north-south and east-west: 0, 90, 180 or 270 degrees.
    int heading = 0;
    double speed = 0;
    // Kilometres; the stored odometer when the vehicle has one.
    double mileage = 0;
    QDateTime nextReport;
    // Set by the terminal's commands: seconds between reports (0: the fleet's interval) and how
    // many reports are left at them (-1: no end).
    int commandedInterval = 0;
    int commandedReports = -1;
    // Fuel and power cut: the vehicle stands where it is.
    bool fuelCut = false;
};

struct SimFix {
    const SimVehicle* vehicle = nullptr;
    QDateTime gpsTime;
    bool valid = true;
    double longitude = 0;
    double latitude = 0;
    double speed = 0;
    int direction = 0;
    // Kilometres.
    double mileage = 0;
    QString detail;
    QString status;
};

// An alarm the simulator raises: its class (the alarm line's sub type), the name and description
// dispatchers read, and the JT/T 808 alarm bit a simulated terminal of that standard sets for it.
struct SimAlarmKind {
    int alarmClass;
    int jt808Bit;
    QString name;
    QString description;
};

// Every kind of alarm the simulator raises. A kind's class is the one its JT/T 808 bit has, so
// that an alarm is as severe whether its vehicle reports over the line or as a JT/T 808 terminal.
const QList<SimAlarmKind>& SimAlarmKinds();

struct SimAlarm {
    const SimVehicle* vehicle = nullptr;
    const SimAlarmKind* kind = nullptr;
    QDateTime time;
    double speed = 0;
};

// Whether the simulator moves the vehicle and reports for it.
inline bool IsSimulated(const SimVehicle& vehicle)
{
    return vehicle.mode != SimVehicle::Mode::Silent && vehicle.mode != SimVehicle::Mode::External;
}

// Moves a fleet along a grid of roads around a centre: most vehicles drive, every tenth stays
// parked, every twentieth is silent (offline). Each reports at its own interval; alarms come at a given rate.
class FleetSimulator {
public:
    struct Options {
        double centreLongitude = 113.27;
        double centreLatitude = 23.12;
        // Seconds between a vehicle's reports; the first reports are spread over the first interval.
        int intervalSeconds = 30;
        double alarmsPerSecond = 0.1;
        quint32 seed = 20261212;
    };

    FleetSimulator(QList<SimVehicle> vehicles, const Options& options, const QDateTime& now);

    // The reports of every vehicle due by now, each vehicle moved on since its last one.
    QList<SimFix> advance(const QDateTime& now);
    // The alarms raised in the seconds since the last call.
    QList<SimAlarm> alarms(const QDateTime& now, double elapsedSeconds);
    // A report at once (a roll call); nothing for a silent vehicle.
    std::optional<SimFix> reportNow(qint64 vehicleId, const QDateTime& now);
    // The vehicle reports that many times every so many seconds from now, then at the fleet's
    // interval again; no reports end the tracking.
    void trackFor(qint64 vehicleId, int seconds, int reports, const QDateTime& now);
    // The vehicle reports every so many seconds from now on; no seconds: at the fleet's interval again.
    void reportEvery(qint64 vehicleId, int seconds, const QDateTime& now);
    void cutFuel(qint64 vehicleId);
    void restoreFuel(qint64 vehicleId);
    // A real terminal reports for the vehicle from now on.
    void handOver(qint64 vehicleId);

    SimVehicle* byTerminal(const QString& terminal);
    SimVehicle* byId(qint64 id);
    const QList<SimVehicle>& vehicles() const { return m_vehicles; }

private:
    int intervalOf(const SimVehicle& vehicle) const;
    void move(SimVehicle& vehicle, double seconds);
    SimFix fixOf(const SimVehicle& vehicle, const QDateTime& now) const;

    Options m_options;
    QList<SimVehicle> m_vehicles;
    QHash<QString, qsizetype> m_byTerminal;
    QHash<qint64, qsizetype> m_byId;
    QRandomGenerator m_random;
    double m_alarmDebt = 0;
};

// The vehicles of the fleet database in the order of their numbers, the first limit of them
// (0: all).
QList<SimVehicle> LoadSimVehicles(Storage& storage, int limit);
