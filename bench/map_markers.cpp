/*
 * Drives the real map page in a browser view through the bridge, first adding every vehicle once
 * and then moving a share of them each second. Each vehicle's fix comes from its number and a step
 * count, so later steps move the same plate a little further along. The moving phase is paced on
 * the wall clock: after each second's calls the page is flushed, and the loop waits for the next
 * whole second. Reads on the page bracket both phases, and the page's own frame statistics are
 * copied into a page global so they can be read back.
 */
#include "clock.h"
#include "geoservices.h"
#include "mappagebridge.h"
#include "mapstate.h"
#include "pageprobe.h"
#include "pumpwait.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "sysconfig.h"
#include "threadcpu.h"
#include "webenginemappage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEngineView>

#include <cstdio>

// The map page of a large fleet: 10 000 vehicles added through the bridge, then 2 000 of them
// moved once a second. Prints how long adding took, the calls per second the bridge sustained,
// the page's vehicle-layer frame times and how busy the client's main thread was.
namespace {

// Vehicle numbers 0 to 9 999, set out on a 100 × 100 grid by fixOf.
constexpr int Vehicles = 10000;
constexpr int MovedPerSecond = 2000;
constexpr int MoveSeconds = 30;

QString plateOf(int vehicle)
{
    // Zero-padded to five digits, so vehicle 42 becomes "粤B00042".
    return QStringLiteral("粤B%1").arg(vehicle, 5, 10, QLatin1Char('0'));
}

// Spread over the Pearl River delta, each vehicle a little further along at every step.
MapFix fixOf(int vehicle, int step)
{
    // Vehicle 250 at step 0 sits at longitude 113.5 (column 50) and latitude 22.52 (row 2); each
    // step adds 0.0005 and 0.0003.
    const double lng = 113.0 + (vehicle % 100) * 0.01 + step * 0.0005;
    const double lat = 22.5 + (vehicle / 100) * 0.01 + step * 0.0003;
    static const QString Directions[] = {u"北"_qs, u"东北"_qs, u"东"_qs, u"东南"_qs, u"南"_qs, u"西南"_qs, u"西"_qs, u"西北"_qs};
    return {plateOf(vehicle), u"2026-12-13 10:00:00"_qs, QString::number(lng, 'f', 6), QString::number(lat, 'f', 6),
            QString::number(vehicle % 90), u"ACC开 定位"_qs, QString(), u"false"_qs, Directions[(vehicle + step) % 8]};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A first argument replaces the 30 moving seconds; text that is not a number gives 0 and skips
    // that phase.
    const int moveSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : MoveSeconds;
    SystemClock clock;
    ScriptedPrompter prompter;
    RunLog log(clock, prompter);
    SysConfig config;
    config.ditu_combo = u"百度地图"_qs;
    config.init_long = u"113.5"_qs;
    config.init_lat = u"23.0"_qs;
    MapState state;
    EventLoopWait wait;
    LocalGeoServices geo;
    QWebEngineView view;
    view.resize(1280, 800);
    view.show();
    WebEngineMapPage page(*view.page(), wait, {});
    MapPageBridge map(config, state, page, wait, geo, prompter, QStringLiteral(ORVA_PROGRAM_DIR));
    map.LoadMapPage();

    const auto pageNumber = [&](const QString& expression) { return EvaluateOnPage(page, expression).toDouble(); };

    QElapsedTimer timer;
    timer.start();
    for (int vehicle = 0; vehicle < Vehicles; ++vehicle) {
        map.ShowVehicleOnMap(fixOf(vehicle, 0), false);
    }
    // The count read back also has to wait for the page to take every add before it answers.
    const double shown = pageNumber(u"orvaMap.vehicleCount()"_qs);
    std::printf("map_markers: %d vehicles added in %.2f s (page holds %.0f)\n", Vehicles, double(timer.nsecsElapsed()) / 1e9, shown);

    wait.wait(1000);
    pageNumber(u"orvaMap.frameStats().frames"_qs);
    const double cpuBefore = threadCpuSeconds();
    timer.restart();
    long calls = 0;
    for (int second = 0; second < moveSeconds; ++second) {
        for (int moved = 0; moved < MovedPerSecond; ++moved) {
            // Each second moves the next 2 000 numbers, wrapping at 10 000: second 4 moves 8000 to
            // 9999 and second 5 starts again at vehicle 0.
            map.ShowVehicleOnMap(fixOf((second * MovedPerSecond + moved) % Vehicles, second + 1), false);
            ++calls;
        }
        page.flush();
        const qint64 nextSecond = qint64(second + 1) * 1000;
        // The timeout is the time left until the next whole second, clamped at 0 when the calls
        // took longer than that.
        wait.waitUntil([&] { return timer.elapsed() >= nextSecond; }, int(qMax<qint64>(0, nextSecond - timer.elapsed())));
    }
    // The page has taken every call once it answers a read given after them.
    pageNumber(u"orvaMap.vehicleCount()"_qs);
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    // CPU seconds of this thread over wall seconds, so 0.25 means busy a quarter of the time.
    const double busy = (threadCpuSeconds() - cpuBefore) / elapsed;
    page.runScript(u"window.__frames = orvaMap.frameStats();"_qs, {});
    const QVariantMap frames = page.readGlobal(u"__frames"_qs).value_or(QVariant()).toMap();
    std::printf("map_markers: %ld moves in %.2f s: %.0f calls/s sustained (goal %d/s)\n", calls, elapsed, double(calls) / elapsed,
                MovedPerSecond);
    std::printf("map_markers: vehicle layer frames %d, mean %.2f ms, max %.2f ms\n", frames.value(u"frames"_qs).toInt(),
                frames.value(u"meanMs"_qs).toDouble(), frames.value(u"maxMs"_qs).toDouble());
    std::printf("map_markers: client main thread busy %.0f%% of the time (goal under 33%%)\n", busy * 100);
    return 0;
}
