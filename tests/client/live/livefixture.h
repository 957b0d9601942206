/*
 * Shared fixture for live-monitoring tests: three registered vehicles, a fixed manual clock, a run
 * log made current, and config, flags and live table state. It also provides fakes for the link
 * sender and map hand-off that record every call as a text line.
 */
#pragma once

#include "carinfo.h"
#include "linksender.h"
#include "livetablemodel.h"
#include "manualclock.h"
#include "maphandoff.h"
#include "monitorflags.h"
#include "registries.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "sysconfig.h"

#include <QStringList>

// Every line sent, as "main,sub,p1,p2".
class SentLines final : public LinkSender {
public:
    // Returns the running line count as the sequence number, so the first send returns 1 and none
    // returns -1.
    int SendData(int mainType, int subType, const QString& p1, const QString& p2) override
    {
        lines.append(QStringLiteral("%1,%2,%3,%4").arg(mainType).arg(subType).arg(p1, p2));
        return int(lines.size());
    }
    QStringList lines;
};

// Every map-display line handed on, as "<channel>:<line>".
class QueuedLines final : public MapHandOff {
public:
    void queueActive(const QString& line) override { lines.append(QStringLiteral("active:") + line); }
    void queueMap(const QString& line) override { lines.append(QStringLiteral("map:") + line); }
    void queueAddress(const QString& line) override { lines.append(QStringLiteral("address:") + line); }
    QStringList lines;
};

// Three vehicles (ids 1 to 3, terminals 13800000001 to 13800000003, plates "粤a0000N") and the
// live state around them.
class LiveFixture {
public:
    LiveFixture()
    {
        for (int id = 1; id <= 3; ++id) {
            auto car = std::make_unique<TCarInfo>();
            car->vehicleId = id;
            // Plates are stored padded and lowercase, and the tests expect them shown trimmed and
            // uppercased.
            car->plate = QStringLiteral(" 粤a0000%1 ").arg(id);
            car->vehicleName = QStringLiteral("truck %1").arg(id);
            car->terminalNumber = QStringLiteral("1380000000%1").arg(id);
            car->ownerName = QStringLiteral("Owner %1").arg(id);
            registries.AddVehicle(std::move(car), QStringLiteral("1380000000%1").arg(id));
        }
        // Makes this log current so entries written by the code under test are collected here.
        log.makeCurrent();
    }

    // Dereferences the lookup directly, for ids 1 to 3.
    TCarInfo& car(int id) { return *registries.FindCarById(id); }
    QStringList logged() const
    {
        QStringList messages;
        for (const QString& line : log.entries()) {
            // Keeps only the text after the "--> " marker; a line without it gives an empty
            // string.
            messages << line.section(QStringLiteral("--> "), 1);
        }
        return messages;
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0))};
    ScriptedPrompter prompter;
    // Declared after clock and prompter, which are therefore built before the log takes them.
    RunLog log{clock, prompter};
    Registries registries;
    SysConfig config;
    MonitorFlags flags;
    LiveTableModel liveTable;
    SentLines sent;
    QueuedLines queued;
};
