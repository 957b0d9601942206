/*
 * Drives FleetSimulator directly, without a server. A fleet is built from plain SimVehicle records
 * and advance is called every 100 ms; the fixes it returns at each step are collected per vehicle.
 * Commands such as trackFor, reportEvery and cutFuel are applied between steps and show in later
 * advance calls. The tests check the report rhythm after a pause, commanded intervals, the fuel
 * cut, alarm classes and odometers read from storage.
 */
#include "fleetsimulator.h"
#include "jt808location.h"
#include "storage.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives ids 1 to count, terminal 13800000000 + id, and a plate with the id padded to five digits.
// For example, id 7 gives terminal 13800000007 and a plate ending in 00007. The rows seeded in
// OdometersGoOnFromTheStoredOnes follow the same numbering.
QList<SimVehicle> fleetOf(int count)
{
    QList<SimVehicle> vehicles;
    for (int id = 1; id <= count; ++id) {
        SimVehicle vehicle;
        vehicle.id = id;
        vehicle.terminal = QString::number(13800000000LL + id);
        vehicle.customerId = u"28"_qs;
        vehicle.plate = u"粤A%1"_qs.arg(id, 5, 10, QChar(u'0'));
        vehicles.append(vehicle);
    }
    return vehicles;
}

// Steps of 100 ms from..to; each vehicle's report times.
void run(FleetSimulator& fleet, const QDateTime& from, const QDateTime& to, QHash<qint64, QList<QDateTime>>& reports)
{
    // Each report is recorded at the step time now, not at a time carried by the fix, so the
    // spacing checks below measure in 100 ms steps.
    for (QDateTime now = from; now <= to; now = now.addMSecs(100)) {
        for (const SimFix& fix : fleet.advance(now)) {
            reports[fix.vehicle->id].append(now);
        }
    }
}

TEST(FleetSimulator, AReportLateAfterTheFleetWaitedStartsTheVehiclesRhythmAnew)
{
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
    FleetSimulator::Options options;
    options.intervalSeconds = 10;
    FleetSimulator fleet(fleetOf(40), options, start);
    QHash<qint64, QList<QDateTime>> reports;
    run(fleet, start, start.addSecs(20), reports);
    // The fleet waits 25 s for the database, then steps on.
    run(fleet, start.addSecs(45), start.addSecs(80), reports);

    // At least 36 of the 40 vehicles must have reported at all; the loop below checks only those
    // that did.
    ASSERT_GE(reports.size(), 36) << "all but the silent vehicles report";
    for (auto it = reports.cbegin(); it != reports.cend(); ++it) {
        const QList<QDateTime>& times = it.value();
        for (qsizetype i = 1; i < times.size(); ++i) {
            // With a 10 s interval no two reports of one vehicle may be closer than 10000 ms, and
            // this includes the pair either side of the jump from 20 s to 45 s.
            EXPECT_GE(times[i - 1].msecsTo(times[i]), 10000)
                << "vehicle " << it.key() << " reported at " << times[i - 1].toString(u"mm:ss.zzz"_qs).toStdString() << " and "
                << times[i].toString(u"mm:ss.zzz"_qs).toStdString();
        }
        // Every vehicle that reports must do so in the very first step after the jump, at 45 s
        // exactly.
        EXPECT_TRUE(times.contains(start.addSecs(45))) << "vehicle " << it.key() << " reports at once after the wait";
    }
}

// A command sets how often the vehicle reports, from the moment it came; the others keep the
// fleet's interval.
TEST(FleetSimulator, CommandedIntervalsChangeWhenTheVehicleReports)
{
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
    struct Case {
        const char* name;
        std::function<void(FleetSimulator&)> command;
        QList<int> reportSeconds;
    };
    // The fleet interval is 30 s and the run covers 0 to 60 s. Tracking every 5 s for 3 reports
    // gives 5, 10 and 15, then 15 + 30 = 45. A 7 s interval gives 7 up to 56, because 63 is past
    // the end.
    const Case cases[] = {
        {"ThreeTrackedReportsThenTheFleetsInterval", [&](FleetSimulator& fleet) { fleet.trackFor(1, 5, 3, start); }, {5, 10, 15, 45}},
        {"EverySevenSeconds", [&](FleetSimulator& fleet) { fleet.reportEvery(1, 7, start); }, {7, 14, 21, 28, 35, 42, 49, 56}},
        {"NoReportsEndTheTracking",
         [&](FleetSimulator& fleet) {
             // Tracking for zero reports after a 7 s interval falls back to the fleet's interval
             // after the report at 7, so the next report comes at 7 + 30 = 37.
             fleet.reportEvery(1, 7, start);
             fleet.trackFor(1, 5, 0, start);
         },
         {7, 37}},
        {"NoIntervalIsTheFleetsAgain",
         [&](FleetSimulator& fleet) {
             // An interval of 0 cancels the 7 s one before any step runs, which leaves the fleet's
             // rhythm of 30 and 60.
             fleet.reportEvery(1, 7, start);
             fleet.reportEvery(1, 0, start);
         },
         {30, 60}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FleetSimulator::Options options;
        options.intervalSeconds = 30;
        FleetSimulator fleet(fleetOf(2), options, start);
        test.command(fleet);
        QHash<qint64, QList<QDateTime>> reports;
        run(fleet, start, start.addSecs(60), reports);
        QList<int> seconds;
        for (const QDateTime& time : reports.value(1)) {
            seconds.append(int(start.secsTo(time)));
        }
        EXPECT_EQ(seconds, test.reportSeconds);
        // Vehicle 2 gets no command; at a 30 s interval over 60 s it can report only at 30 and 60.
        EXPECT_LE(reports.value(2).size(), 2) << "the other vehicle keeps the fleet's interval";
    }
}

TEST(FleetSimulator, CutFuelStopsTheVehicleWhereItIsUntilRestored)
{
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
    FleetSimulator::Options options;
    options.intervalSeconds = 5;
    FleetSimulator fleet(fleetOf(1), options, start);
    // The fuel is cut before the first step, so every fix from the start must be stationary.
    fleet.cutFuel(1);
    QList<SimFix> cut;
    for (QDateTime now = start; now <= start.addSecs(30); now = now.addMSecs(100)) {
        cut.append(fleet.advance(now));
    }
    // Over 30 s at a 5 s interval at least five fixes are expected. Each must have speed 0, the
    // first fix's position and the fuel-cut detail text.
    ASSERT_GE(cut.size(), 5);
    for (const SimFix& fix : cut) {
        EXPECT_EQ(fix.speed, 0);
        EXPECT_EQ(fix.longitude, cut.first().longitude);
        EXPECT_EQ(fix.latitude, cut.first().latitude);
        EXPECT_EQ(fix.detail, u"断油断电"_qs);
    }

    fleet.restoreFuel(1);
    QList<SimFix> restored;
    for (QDateTime now = start.addSecs(31); now <= start.addSecs(60); now = now.addMSecs(100)) {
        restored.append(fleet.advance(now));
    }
    ASSERT_FALSE(restored.isEmpty());
    // After the restore, the vehicle must be moving again by 60 s and must have left the position
    // it was held at.
    EXPECT_GT(restored.last().speed, 0);
    EXPECT_NE(std::pair(restored.last().longitude, restored.last().latitude), std::pair(cut.first().longitude, cut.first().latitude));
}

// Seats record class 0 as a masked alarm and anything but 1 and 2 as undefined: every alarm the
// fleet raises is ordinary or severe, the emergency severe and confirmable at a JT/T 808 terminal.
TEST(FleetSimulator, AlarmsAreOrdinaryOrSevereAndTheEmergencySevere)
{
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
    FleetSimulator::Options options;
    options.alarmsPerSecond = 50;
    FleetSimulator fleet(fleetOf(10), options, start);
    // Kinds are collected by address, so the count matches SimAlarmKinds only when each alarm
    // points into that table.
    QSet<const SimAlarmKind*> raised;
    for (int second = 1; second <= 10; ++second) {
        // Fifty alarms a second across ten vehicles, over ten one-second calls, must between them
        // raise every kind.
        for (const SimAlarm& alarm : fleet.alarms(start.addSecs(second), 1)) {
            raised.insert(alarm.kind);
            EXPECT_TRUE(alarm.kind->alarmClass == 1 || alarm.kind->alarmClass == 2) << alarm.kind->name.toStdString();
        }
    }
    EXPECT_EQ(raised.size(), SimAlarmKinds().size()) << "every kind came up";
    const auto emergency = std::find_if(SimAlarmKinds().begin(), SimAlarmKinds().end(),
                                        [](const SimAlarmKind& kind) { return kind.name.startsWith(u"紧急报警"); });
    ASSERT_NE(emergency, SimAlarmKinds().end());
    EXPECT_EQ(emergency->alarmClass, 2);
    // The emergency kind's jt808Bit, as a shift of 1, must equal the Jt808Alarm::Emergency mask.
    EXPECT_EQ(1u << emergency->jt808Bit, Jt808Alarm::Emergency);
}

TEST(FleetSimulator, OdometersGoOnFromTheStoredOnes)
{
    QTemporaryDir folder;
    const std::unique_ptr<Storage> storage = Storage::open(u"sqlite:"_qs + folder.filePath(u"fleet.db"_qs));
    storage->createSchema();
    storage->insert(u"Mobile_Info"_qs, {u"ID"_qs, u"Mobile_ID"_qs, u"Mobile_Consumer_ID"_qs, u"Mobile_VehicleRegistration"_qs},
                    {{1, u"13800000001"_qs, u"28"_qs, u"粤A00001"_qs}, {2, u"13800000002"_qs, u"28"_qs, u"粤A00002"_qs}});
    // Only vehicle 2 gets a stored odometer reading; vehicle 1 has no LastGpsLog row.
    storage->insert(u"LastGpsLog"_qs, {u"MobileID"_qs, u"Mileages"_qs}, {{2, 54321.5}});
    const QList<SimVehicle> loaded = LoadSimVehicles(*storage, 0);
    ASSERT_EQ(loaded.size(), 2);
    const FleetSimulator fleet(loaded, {}, QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    // A vehicle with no stored mileage starts at 1000 or more. One with a stored reading continues
    // from exactly that value.
    EXPECT_GE(fleet.vehicles()[0].mileage, 1000);
    EXPECT_EQ(fleet.vehicles()[1].mileage, 54321.5);
}

} // namespace
