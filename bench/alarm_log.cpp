#include "alarmlogstore.h"
#include "linkrecords.h"
#include "manualclock.h"
#include "registries.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

// A burst of alarms into the day file, each its own committed insert as the client makes it.
// Timed on the wall clock, which counts the file system's waits, and on the process's CPU clock,
// which a busy shared machine disturbs less. Several rounds into one day file; the median round
// is the figure, the goal is 20 000 alarms a second on the wall clock.
namespace {

constexpr int Alarms = 20000;
constexpr int Rounds = 5;
constexpr double Goal = 20000;

TAlarmData alarmNumber(int i)
{
    TAlarmData alarm;
    alarm.valid = true;
    alarm.longitude = 113.0 + (i % 991) * 0.0001;
    alarm.latitude = 23.0 + (i % 997) * 0.0001;
    alarm.speed = float(i % 120);
    alarm.direction = float(i % 360);
    alarm.alarmTime = QDateTime(QDate(2026, 12, 12), QTime(8, 0)).addSecs(i);
    alarm.alarmClass = 201;
    alarm.alarmName = QStringLiteral("超速报警(12)：3次");
    alarm.alarmDescription = QStringLiteral("超速行驶中");
    return alarm;
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    QTemporaryDir programDirectory;
    const ManualClock clock;
    const Registries registries;
    AlarmLogStore store(programDirectory.path(), clock, registries);
    const QString plate = QStringLiteral("粤A00001");
    const QString target = QStringLiteral("13800000001");

    std::vector<double> wallRates;
    std::vector<double> cpuRates;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        for (int i = 0; i < Alarms; ++i) {
            if (!store.ArchiveAlarm(plate, target, alarmNumber(i))) {
                std::fprintf(stderr, "alarm %d was not stored\n", i);
                return 1;
            }
        }
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        const double cpu = cpuSeconds() - cpuStart;
        wallRates.push_back(Alarms / wall.count());
        cpuRates.push_back(Alarms / cpu);
        std::printf("round %d: %d alarms in %.3f s (%.3f s CPU), %.0f a second\n", round + 1, Alarms, wall.count(), cpu,
                    wallRates.back());
    }
    const double wallMedian = median(wallRates);
    std::printf("alarm log: median %.0f alarms a second, %.0f per CPU second (goal %.0f): %s\n", wallMedian,
                median(cpuRates), Goal, wallMedian >= Goal ? "met" : "missed");
    return 0;
}
