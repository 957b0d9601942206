#pragma once

#include "carinfo.h"
#include "commandsender.h"
#include "manualclock.h"
#include "registries.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "sentlines.h"

#include <memory>

// Vehicles 1 to 3 (terminals 1390000000N) of terminal model 7 in the registry, the command
// sender over recorded link lines, a test clock and a current run log.
class CommandFixture {
public:
    CommandFixture()
    {
        for (int id = 1; id <= 3; ++id) {
            addVehicle(id, 7);
        }
        log.makeCurrent();
    }

    TCarInfo& addVehicle(int id, int model)
    {
        auto car = std::make_unique<TCarInfo>();
        car->vehicleId = id;
        car->terminalNumber = terminal(id);
        car->terminalModelCode = model;
        TCarInfo& added = *car;
        registries.AddVehicle(std::move(car), terminal(id));
        return added;
    }
    static QString terminal(int id) { return QStringLiteral("139000000%1").arg(id, 2, 10, QLatin1Char('0')); }
    // The link line of a terminal command to the vehicle.
    static QString commandLine(int id, const QString& payload) { return QStringLiteral("2,1,%1,%2").arg(terminal(id), payload); }

    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0))};
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
    Registries registries;
    SentLines sent;
    CommandSender sender{registries, sent, prompter};
};
