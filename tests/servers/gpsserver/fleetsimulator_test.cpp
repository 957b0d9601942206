#include "fleetsimulator.h"

#include <gtest/gtest.h>

namespace {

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

    ASSERT_GE(reports.size(), 36) << "all but the silent vehicles report";
    for (auto it = reports.cbegin(); it != reports.cend(); ++it) {
        const QList<QDateTime>& times = it.value();
        for (qsizetype i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i - 1].msecsTo(times[i]), 10000)
                << "vehicle " << it.key() << " reported at " << times[i - 1].toString(u"mm:ss.zzz"_qs).toStdString() << " and "
                << times[i].toString(u"mm:ss.zzz"_qs).toStdString();
        }
        EXPECT_TRUE(times.contains(start.addSecs(45))) << "vehicle " << it.key() << " reports at once after the wait";
    }
}

} // namespace
