// Both halves of a history query, each timed end to end. The query: a day of one vehicle's fixes
// at 1 s fetched by the real GetGpsData through the real appserver, from the program's start to
// its finished XML, on SQLite and (under scripts/test-postgres) on PostgreSQL, with the most the
// query added to the appserver's resident memory (pages keep it from growing with the span). The import: a
// 100 000-row result read into history rows, with the longest gap between two progress calls
// (where the window would get its events) beside it.
#include "historyfleet.h"
#include "historyimport.h"
#include "historyprogram.h"
#include "localtimezone.h"
#include "procfs.h"
#include "scratchdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int DaySeconds = 86400;
constexpr double QueryGoalSeconds = 3;
// Pages of 5000 rows on each worker, and SQLite's page cache of 64 MiB a connection: what a span
// of any length may take.
constexpr double ServerGrowthGoalMiB = 256;

bool measureQuery(const char* backend, const QString& databaseUrl)
{
    const std::unique_ptr<HistoryFleet> fleet = HistoryFleet::start(databaseUrl, DaySeconds);
    if (!fleet) {
        std::fprintf(stderr, "history_import: the fleet on %s did not start\n", backend);
        return false;
    }
    const QByteArray token = fleet->signIn(u"admin"_qs);
    if (token.isEmpty()) {
        std::fprintf(stderr, "history_import: sign-in on %s failed\n", backend);
        return false;
    }
    const HistoryProgram program;
    const QStringList arguments = HistoryProgram::arguments(
        fleet->port(), 0, HistoryFleet::SpanStart, HistoryFleet::SpanStart.addSecs(DaySeconds - 1), HistoryFleet::InScope, 1);
    // Sampled while the query runs: the peak mark would still hold the sign-in's password hashing.
    const qint64 residentBefore = residentBytes(fleet->processId());
    qint64 residentMost = residentBefore;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] { residentMost = std::max(residentMost, residentBytes(fleet->processId())); });
    sample.start(5);
    QElapsedTimer clock;
    clock.start();
    const HistoryProgram::Outcome outcome = program.run(arguments, token);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    sample.stop();
    const double addedMiB = double(residentMost - residentBefore) / (1024 * 1024);
    QString error;
    const qsizetype rows = outcome.exitCode == 0 ? HistoryProgram::readRows(outcome.resultPath, &error).size() : 0;
    std::printf("history_import: query of %lld fixes on %s in %.2f s (goal under %.0f s); the appserver's memory grew at most "
                "%.1f MiB (goal under %.0f MiB)\n",
                static_cast<long long>(rows), backend, seconds, QueryGoalSeconds, addedMiB, ServerGrowthGoalMiB);
    if (outcome.exitCode != 0 || !error.isEmpty() || rows != DaySeconds) {
        std::fprintf(stderr, "history_import: the query on %s gave exit code %d and %lld of %d fixes %s\n%s", backend,
                     outcome.exitCode, static_cast<long long>(rows), DaySeconds, qUtf8Printable(error),
                     qUtf8Printable(outcome.log));
        return false;
    }
    return seconds < QueryGoalSeconds && addedMiB < ServerGrowthGoalMiB;
}

bool measureImport()
{
    constexpr int Rows = 100000;
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("History_bench.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "history_import: cannot write %s\n", qPrintable(path));
        return false;
    }
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\"><ROWDATA>\n");
    for (int i = 0; i < Rows; ++i) {
        const int second = i % 86400;
        const QByteArray time = QStringLiteral("20261213T%1:%2:%3")
                                    .arg(second / 3600, 2, 10, QLatin1Char('0'))
                                    .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                                    .arg(second % 60, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        file.write("<ROW MobileID=\"17\" CarCode=\"粤A00017\" GpsTime=\"" + time + "\" RecvTime=\"" + time
                   + "\" Longitude=\"113." + QByteArray::number(200000 + i) + "\" Latitude=\"23.1\" Speed=\"" + QByteArray::number(i % 90)
                   + "\" Head=\"" + QByteArray::number(i % 360) + "\" GpsState=\"ACC开 定位\" UserStatu=\"正常行驶\" Mileages=\""
                   + QByteArray::number(1000 + i / 100.0, 'f', 2)
                   + "\" OilCapacity=\"30\" Temperature=\"20\" Flag=\"0\" GpsId=\"" + QByteArray::number(i) + "\" GpsValid=\"TRUE\"/>\n");
    }
    file.write("</ROWDATA></DATAPACKET>\n");
    file.close();

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    const HistoryImport::Result result = HistoryImport::Run(path, {true, true, 0, 10}, [&](int) {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
        return true;
    });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("history_import: %lld rows in %.2f s (goal under 2 s); longest time between two turns for the "
                "window's events %.1f ms\n",
                static_cast<long long>(result.rows.size()), seconds, double(longestGap) / 1e6);
    return result.rows.size() == Rows && seconds < 2.0;
}

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    bool ok = measureQuery("SQLite", {});
    if (const std::unique_ptr<ScratchDatabase> postgres = ScratchDatabase::create()) {
        ok = measureQuery("PostgreSQL", postgres->url()) && ok;
    } else {
        std::printf("history_import: query on PostgreSQL skipped: run through scripts/bench, which starts one\n");
    }
    std::fflush(stdout);
    ok = measureImport() && ok;
    return ok ? 0 : 1;
}
