#include "backends.h"
#include "clock.h"
#include "httpproviderclient.h"
#include "localtimezone.h"
#include "loopwatch.h"
#include "pumpwait.h"
#include "registries.h"
#include "scriptedprompter.h"
#include "serverprocess.h"
#include "statisticsreport.h"
#include "sysconfig.h"
#include "tdm.h"

#include <QCoreApplication>

#include <cstdio>

// The online and the mileage report of 2 000 vehicles over the 31 days of the seed's track,
// through the real data module against an appserver on SQLite and (under scripts/test-postgres)
// on PostgreSQL. A 1 ms timer measures how long the event loop was kept from running at a
// stretch, which is how long the report window would not answer.
namespace {

constexpr int Vehicles = 2000;
constexpr int Days = 31;
const QString Password = QStringLiteral("bench");

bool measure(const char* backend, const QString& url)
{
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {21, Vehicles, Days, Password}, 1800000)) {
        std::fprintf(stderr, "%s: seeding failed\n", backend);
        return false;
    }
    ServerProcess server(QStringLiteral(ORVA_APPSERVER), {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs});
    if (server.port() == 0) {
        std::fprintf(stderr, "%s: appserver did not start\n", backend);
        return false;
    }
    SystemClock clock;
    SysConfig config;
    config.DBServerPort = server.port();
    Registries registries;
    EventLoopWait wait;
    HttpProviderClient provider(wait, 60000);
    TDM dm(provider, wait, config, registries, clock);
    ScriptedPrompter prompter;
    if (dm.CheckLogin(u"admin"_qs, Password) != 1) {
        std::fprintf(stderr, "%s: sign-in failed\n", backend);
        return false;
    }
    QList<Tcar_dianming_list> list;
    for (int id = 1; id <= Vehicles; ++id) {
        list.append({QString::number(id), QStringLiteral("粤A%1").arg(id, 5, 10, QLatin1Char('0'))});
    }
    bool ok = true;
    for (const ReportKind kind : {ReportKind::Online, ReportKind::Mileage}) {
        StatisticsReport report(kind, list, {dm, wait, prompter, clock});
        report.initbtClick();
        report.endriqi = clock.now().date();
        report.startriqi = report.endriqi.addDays(-(Days - 1));
        LoopWatch watch;
        QElapsedTimer timer;
        timer.start();
        watch.start();
        report.chaxun_btClick();
        const qint64 blocked = watch.stop();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        int filled = 0;
        for (int vehicle = 0; vehicle < Vehicles; ++vehicle) {
            for (int day = 0; day < Days; ++day) {
                filled += report.grid().day(vehicle, day) != nullptr ? 1 : 0;
            }
        }
        std::printf("  %-10s %-14s %6.3f s  (%d of %d vehicle-days filled; event loop blocked at most %lld ms)  goal < 3 s\n",
                    backend, qPrintable(report.caption()), seconds, filled, Vehicles * Days, static_cast<long long>(blocked));
        // Today's reports are there only up to now.
        ok = ok && filled >= Vehicles * (Days - 1);
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    std::printf("reports: the online and mileage reports of %d vehicles over %d days through the data module\n", Vehicles, Days);
    return MeasureOnBothBackends(measure) ? 0 : 1;
}
