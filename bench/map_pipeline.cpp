/*
 * Builds the client's whole live-map chain around the real page: registries and live table with
 * every vehicle, the position handler, map channels, the map-display and address steps, and the
 * pipeline that runs them. Reports go straight into the position handler, bypassing the link
 * decoder, one fifth of the fleet per second, and the main thread then pumps its event loop in
 * short slices until the next whole second. After each slice the summed input and output lengths
 * of both map channels are sampled, and the longest is kept. A wrapper page counts the fix scripts
 * before forwarding them, and main-thread CPU time is compared with wall time.
 */
#include "addressstep.h"
#include "carinfo.h"
#include "clock.h"
#include "forwardingmappage.h"
#include "geoservices.h"
#include "linkrecords.h"
#include "livemaprows.h"
#include "livetablemodel.h"
#include "mapchannels.h"
#include "mapdisplaystep.h"
#include "mappagebridge.h"
#include "mappipeline.h"
#include "mapstate.h"
#include "monitorflags.h"
#include "positionhandler.h"
#include "pumpwait.h"
#include "registries.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "sysconfig.h"
#include "threadcpu.h"
#include "webenginemappage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEngineView>

#include <cstdio>

// The live map of a large fleet through the whole pipeline: 2 000 monitored vehicles reporting
// every 5 s (refresh interval 20 s) and an active target reporting every second, into the real
// page. Prints the map calls per second, the longest queue seen and how busy the main thread was.
namespace {

constexpr int Vehicles = 2000;
constexpr int ReportSeconds = 5;
constexpr int RunSeconds = 30;

// Counts the fixes the page is given.
class CountingPage final : public ForwardingMapPage {
public:
    using ForwardingMapPage::ForwardingMapPage;
    void runScript(const QString& text, ScriptFailed onFailure) override
    {
        // Only scripts that start with BeginMonitoring_new are counted; every script is still
        // forwarded unchanged.
        fixes += text.startsWith(u"BeginMonitoring_new") ? 1 : 0;
        ForwardingMapPage::runScript(text, std::move(onFailure));
    }

    long fixes = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int runSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : RunSeconds;
    SystemClock clock;
    ScriptedPrompter prompter;
    RunLog log(clock, prompter);
    SysConfig config;
    config.ditu_combo = u"百度地图"_qs;
    config.init_long = u"113.5"_qs;
    config.init_lat = u"23.0"_qs;
    // Vehicle positions are refreshed on the map every 20 s, while each vehicle reports every 5 s.
    config.car_pos_refresht = u"20"_qs;
    // Addresses are another benchmark's business.
    config.ditu_ad_getrealtime = u"关闭"_qs;
    MonitorFlags flags;
    Registries registries;
    LiveTableModel liveTable;
    // Ids run from 1 to 2 000; id 7 gets plate "粤B00007" and terminal "13900000007".
    for (int id = 1; id <= Vehicles; ++id) {
        auto car = std::make_unique<TCarInfo>();
        car->vehicleId = id;
        car->plate = QStringLiteral("粤B%1").arg(id, 5, 10, QLatin1Char('0'));
        car->terminalNumber = QStringLiteral("139%1").arg(id, 8, 10, QLatin1Char('0'));
        // The reference is taken before the pointer moves into the registries, so the live table
        // can still be given the same vehicle.
        TCarInfo& added = *car;
        registries.AddVehicle(std::move(car), added.terminalNumber);
        liveTable.AddToLiveTable(added);
    }

    MapState state;
    EventLoopWait wait;
    LocalGeoServices geo;
    QWebEngineView view;
    view.resize(1280, 800);
    view.show();
    WebEngineMapPage engine(*view.page(), wait, {});
    CountingPage page(engine);
    MapPageBridge map(config, state, page, wait, geo, prompter, QStringLiteral(ORVA_PROGRAM_DIR));
    MapChannels channels;
    PositionHandler positions(registries, liveTable, config, flags, clock, channels, state);
    LiveMapRows rows(liveTable, positions);
    MapDisplayStep mapStep(config, flags, state, map, channels, rows);
    AddressStep addressStep(config, flags, state, geo, channels, rows);
    MapPipeline pipeline(channels, mapStep, addressStep);
    map.LoadMapPage();
    const QString activeTerminal = registries.vehicles.at(0)->terminalNumber;
    // The first vehicle is the active one, selected by its plate.
    map.SetActiveVehicle(registries.vehicles.at(0)->plate);
    pipeline.start();
    // Reports start only once the pipeline has both its threads, or after 5 000 ms.
    wait.waitUntil([&] { return pipeline.mapThread() != nullptr && pipeline.transferThread() != nullptr; }, 5000);

    // Builds a valid fix at the same kind of grid position used elsewhere, stepping with the
    // second, and hands it to the handler by terminal number.
    const auto report = [&](int index, const QDateTime& when, int step) {
        TGpsData gps;
        gps.valid = true;
        gps.longitude = 113.0 + (index % 100) * 0.01 + step * 0.0005;
        gps.latitude = 22.5 + (index / 100) * 0.01 + step * 0.0003;
        gps.speed = 40;
        gps.direction = float((index * 45) % 360);
        gps.gpsTime = when;
        gps.statusText = u"ACC开 定位"_qs;
        positions.OnRecvGps(registries.vehicles.at(index)->terminalNumber, gps);
    };

    qsizetype longestQueue = 0;
    long activeFixes = 0;
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    for (int second = 0; second < runSeconds; ++second) {
        const QDateTime now = clock.now();
        // A fifth of the fleet reports each second, so each vehicle every five seconds.
        for (int index = second % ReportSeconds; index < Vehicles; index += ReportSeconds) {
            report(index, now, second);
        }
        // Rises once per second of the loop, so it ends equal to the number of seconds run.
        ++activeFixes;
        const qint64 nextSecond = qint64(second + 1) * 1000;
        while (timer.elapsed() < nextSecond) {
            // The condition never holds, so each call pumps events for the full 100 ms before the
            // queues are sampled.
            wait.waitUntil([] { return false; }, 100);
            longestQueue = std::max({longestQueue, channels.MapChannel.output.size() + channels.MapChannel.input.size(),
                                     channels.ActiveMapChannel.output.size() + channels.ActiveMapChannel.input.size()});
        }
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const double busy = (threadCpuSeconds() - cpuBefore) / elapsed;
    // Only the ordinary map channel is counted, and it is read before the pipeline is stopped.
    const qsizetype waitingAtEnd = channels.MapChannel.output.size() + channels.MapChannel.input.size();
    pipeline.stop();
    std::printf("map_pipeline: %d vehicles every %d s and the active target every second for %.0f s\n", Vehicles, ReportSeconds,
                elapsed);
    // Counted fix scripts divided by wall seconds.
    std::printf("map_pipeline: %.0f BeginMonitoring_new calls/s, %ld active fixes sent\n", double(page.fixes) / elapsed,
                activeFixes);
    std::printf("map_pipeline: longest map queue %lld lines, %lld waiting at the end\n", static_cast<long long>(longestQueue),
                static_cast<long long>(waitingAtEnd));
    std::printf("map_pipeline: main thread busy %.0f%% (position handling and map steps; goal under 33%%)\n", busy * 100);
    return 0;
}
