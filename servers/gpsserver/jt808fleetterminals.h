#pragma once

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

class Clock;
class FleetSimulator;
class QTimer;
struct SimAlarmKind;
struct SimFix;
struct SimVehicle;

// Vehicles of the simulated fleet that report as JT/T 808 terminals, each over a connection of
// its own to the gateway, the 2013 and the 2019 edition in turn: they register, keep their
// code, authenticate, send heartbeats, report with additional items, raise alarms as flag bits,
// go through a coverage gap once and upload its fixes as a blind-area batch, and answer the
// platform's commands as a terminal does.
class Jt808FleetTerminals final : public QObject {
    Q_OBJECT

public:
    // The first count vehicles whose terminal model is a JT/T 808 one.
    Jt808FleetTerminals(FleetSimulator& fleet, const Clock& clock, quint16 gatewayPort, int count, QObject* parent = nullptr);
    ~Jt808FleetTerminals() override;

    // A report the fleet made for one of these vehicles.
    void report(const SimFix& fix);
    // The alarm's bit comes on at the vehicle's terminal and is reported at once.
    void raise(const SimVehicle& vehicle, const SimAlarmKind& kind);

private:
    class Terminal;

    FleetSimulator& m_fleet;
    const Clock& m_clock;
    std::vector<std::unique_ptr<Terminal>> m_terminals;
    QHash<qint64, Terminal*> m_byVehicle;
    QTimer* m_heartbeats;
};
