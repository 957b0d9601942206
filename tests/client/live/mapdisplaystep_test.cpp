#include "addressstep.h"
#include "webgeoservices.h"
#include "livefixture.h"
#include "livemaprows.h"
#include "livemonitor.h"
#include "mapchannels.h"
#include "mapdisplaystep.h"
#include "mappagebridge.h"
#include "mappipeline.h"
#include "mapstate.h"
#include "positionhandler.h"
#include "pumpuntil.h"
#include "pumpwait.h"
#include "recordingmappage.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Position reports through the position handler, the channels, and the map step onto a
// recording page, with the live table and refresh records of three vehicles.
class MapDisplayStepTest : public testing::Test, protected LiveFixture {
protected:
    MapDisplayStepTest()
    {
        config.car_pos_refresht = u"20"_qs;
        for (int id = 1; id <= 3; ++id) {
            liveTable.AddToLiveTable(car(id));
        }
        step.MapDisplayStarted = true;
    }

    // A report of vehicle id, seconds after 10:00:00, east of its usual place by some degrees.
    void report(int id, int seconds, const QString& status = u"正常"_qs, double east = 0)
    {
        TGpsData gps;
        gps.valid = true;
        gps.longitude = 113.25 + id * 0.01 + east;
        gps.latitude = 23.1;
        gps.speed = 40;
        gps.gpsTime = Start.addSecs(seconds);
        gps.statusText = status;
        handler.OnRecvGps(car(id).terminalNumber, gps);
    }

    // Every waiting line moved to its output, as the transfer thread would.
    void transferAll()
    {
        for (MapChannels::Moved moved = channels.transferPass(); moved.map + moved.address > 0; moved = channels.transferPass()) {
        }
    }

    // Every waiting line moved and shown, as the map thread would.
    void serve()
    {
        transferAll();
        while (const std::optional<MapChannels::MapLine> taken = channels.takeMapLine()) {
            step.run(taken->line, taken->remove, taken->active);
        }
    }

    // Every waiting address line resolved, as the address thread would have it.
    void serveAddresses()
    {
        transferAll();
        while (const std::optional<MapChannels::MapLine> taken = channels.takeAddressLine()) {
            addressStep.run(taken->line, taken->active);
        }
    }

    // The vehicle calls the page received: "show <plate> <lng>", "active <plate>", "remove <plate>".
    QStringList calls() const
    {
        static const QRegularExpression Show(u"^BeginMonitoring_new\\(([0-9.]+), [0-9.]+, '([^']*)'"_qs);
        static const QRegularExpression Active(u"^SetActiveCar\\('([^']*)'\\)"_qs);
        static const QRegularExpression Remove(u"^RemoveMobileFromMap\\('([^']*)'\\)"_qs);
        QStringList seen;
        for (const QString& script : page.scripts) {
            if (const auto shown = Show.match(script); shown.hasMatch()) {
                seen << u"show "_qs + shown.captured(2) + u' ' + shown.captured(1);
            } else if (const auto active = Active.match(script); active.hasMatch()) {
                seen << u"active "_qs + active.captured(1);
            } else if (const auto removed = Remove.match(script); removed.hasMatch()) {
                seen << u"remove "_qs + removed.captured(1);
            }
        }
        return seen;
    }

    const QDateTime Start{QDate(2026, 12, 13), QTime(10, 0, 0)};
    MapState state;
    MapChannels channels;
    PositionHandler handler{registries, liveTable, config, flags, clock, channels, state};
    LiveMapRows rows{liveTable, handler};
    RecordingMapPage page;
    EventLoopWait wait;
    WebGeoServices geo{config, wait};
    MapPageBridge map{config, state, page, wait, geo, prompter, u"/program"_qs};
    MapDisplayStep step{config, flags, state, map, channels, rows};
    AddressStep addressStep{config, flags, state, geo, channels, rows};
};

} // namespace

TEST_F(MapDisplayStepTest, FixesReachTheMapAtTheirIntervalAndStaleOnesAreDropped)
{
    config.link_ditu_show = u"开启"_qs;
    report(1, 0);
    report(1, 10);
    report(1, 25);
    EXPECT_EQ(channels.MapChannel.input.size(), 2);
    serve();
    // Newest first; the older line is 25 s behind the last map time, within 20 × 1.5.
    EXPECT_EQ(calls().size(), 2);

    page.scripts.clear();
    report(2, 0);
    report(2, 31);
    serve();
    EXPECT_EQ(calls().size(), 1);
    // The map shows the correction time in the row.
    EXPECT_FALSE(liveTable.cell(liveTable.FindRowByKey(u"2"_qs), LiveColumn::Correction).isEmpty());
}

TEST_F(MapDisplayStepTest, TheActiveTargetIsSetAgainBeforeItsFixBeyondTheLimit)
{
    config.actcar_maxp = u"100"_qs;
    map.SetActiveVehicle(car(1).plate);
    page.scripts.clear();
    for (int fix = 0; fix < 101; ++fix) {
        report(1, fix);
    }
    serve();
    const QStringList seen = calls();
    ASSERT_EQ(seen.size(), 102);
    EXPECT_EQ(seen.indexOf(u"active 粤A00001"_qs), 100);
    EXPECT_EQ(seen.count(u"active 粤A00001"_qs), 1);
    EXPECT_TRUE(seen[101].startsWith(u"show 粤A00001"_qs));
    EXPECT_EQ(state.ActiveFixCount, 0);
}

// The map thread takes removals first, then the active target's fixes oldest first, then the
// other fixes newest first; each fix keeps its own position.
TEST_F(MapDisplayStepTest, TheMapTakesRemovalsThenTheActiveTargetOldestFirstThenOthersNewestFirst)
{
    config.link_ditu_show = u"开启"_qs;
    map.SetActiveVehicle(car(1).plate);
    page.scripts.clear();
    report(2, 0, u"正常"_qs, 0);
    report(2, 25, u"正常"_qs, 0.005);
    for (int fix = 0; fix < 3; ++fix) {
        report(1, fix, u"正常"_qs, fix * 0.001);
    }
    channels.queueRemove(u"粤A00003"_qs);
    serve();
    const QStringList seen = calls();
    ASSERT_EQ(seen.size(), 6) << seen.join(u" | "_qs).toStdString();
    EXPECT_EQ(seen[0], u"remove 粤A00003"_qs);
    const auto longitude = [&seen](int at) { return seen[at].section(u' ', 2).toDouble(); };
    for (int at = 1; at <= 3; ++at) {
        EXPECT_TRUE(seen[at].startsWith(u"show 粤A00001 "_qs)) << seen[at].toStdString();
    }
    EXPECT_LT(longitude(1), longitude(2));
    EXPECT_LT(longitude(2), longitude(3));
    EXPECT_TRUE(seen[4].startsWith(u"show 粤A00002 "_qs));
    EXPECT_TRUE(seen[5].startsWith(u"show 粤A00002 "_qs));
    EXPECT_GT(longitude(4), longitude(5)) << "the newer fix first";
}

// With vehicle refresh off, waiting ordinary lines are dropped; removals and the active target
// are still shown.
TEST_F(MapDisplayStepTest, VehicleRefreshOffLeavesOnlyRemovalsAndTheActiveTarget)
{
    report(2, 0);
    report(3, 0);
    map.SetActiveVehicle(car(1).plate);
    page.scripts.clear();
    report(1, 0);
    channels.queueRemove(u"粤a00009"_qs);
    config.link_ditu_show = u"关闭"_qs;
    serve();
    const QStringList seen = calls();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], u"remove 粤A00009"_qs);
    EXPECT_TRUE(seen[1].startsWith(u"show 粤A00001"_qs));
    EXPECT_EQ(channels.MapChannel.output.size(), 0);
}

TEST_F(MapDisplayStepTest, LinesReachingALoadingPageOrAReloadAreDroppedNotDeferred)
{
    const std::pair<const char*, std::function<void(bool)>> holds[] = {
        {"page loading", [this](bool on) { state.MAP_WEB_RESET_flag = on; }},
        {"list reload", [this](bool on) { flags.ListRefreshing = on; }},
    };
    int second = 0;
    for (const auto& [name, hold] : holds) {
        second += 100;
        report(1, second);
        hold(true);
        serve();
        hold(false);
        serve();
        EXPECT_TRUE(calls().isEmpty()) << name;
    }
}

TEST_F(MapDisplayStepTest, LinesOfARowThatChangedAreDropped)
{
    report(2, 0);
    liveTable.remove(liveTable.FindRowByKey(u"2"_qs));
    serve();
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(MapDisplayStepTest, StatusTextsWithCommasReachThePageWhole)
{
    report(1, 0, u"ACC开,定位"_qs);
    serve();
    ASSERT_EQ(page.scripts.filter(u"BeginMonitoring_new"_qs).size(), 1);
    EXPECT_TRUE(page.scripts.filter(u"BeginMonitoring_new"_qs)[0].contains(u"'ACC开,定位'"_qs));
}

TEST_F(MapDisplayStepTest, StoppingMonitoringRemovesTheVehicleFromTableAndMap)
{
    LiveMonitor monitor(registries, liveTable, sent, map);
    monitor.removeFromMap = [this](const QString& plate) { channels.queueRemove(plate); };
    monitor.StopMonitoring({liveTable.FindRowByKey(u"2"_qs), liveTable.FindRowByKey(u"3"_qs)});
    EXPECT_EQ(sent.lines, (QStringList{u"2,1,13800000002,67,0"_qs, u"2,1,13800000003,67,0"_qs}));
    EXPECT_EQ(liveTable.rowCount(), 1);
    report(2, 0);
    serve();
    EXPECT_EQ(calls(), (QStringList{u"remove 粤A00002"_qs, u"remove 粤A00003"_qs}));
}

// A reload may drop a followed vehicle from the registry; its row still leaves the table.
TEST_F(MapDisplayStepTest, StoppingARowWhoseVehicleLeftTheRegistryRemovesItToo)
{
    LiveMonitor monitor(registries, liveTable, sent, map);
    monitor.removeFromMap = [this](const QString& plate) { channels.queueRemove(plate); };
    Registries empty;
    registries.swap(empty);
    monitor.StopMonitoring({liveTable.FindRowByKey(u"2"_qs)});
    EXPECT_EQ(sent.lines, QStringList{u"2,1,13800000002,67,0"_qs});
    EXPECT_EQ(liveTable.FindRowByKey(u"2"_qs), -1);
    serve();
    EXPECT_EQ(calls(), QStringList{u"remove 粤A00002"_qs});
}

// Addresses come from the 51 address page here; the "位置" cell gets "[time]:address".
class AddressStepTest : public MapDisplayStepTest {
protected:
    AddressStepTest()
    {
        config.ditu_ad = u"51地图"_qs;
        config.car_addr_refresht = u"45"_qs;
        addressStep.AddressStarted = true;
        geo.resolveOnAddressPage = [this](const QString& lng, const QString&) {
            asked << lng;
            return u"广东省广州市天河区"_qs;
        };
    }

    QString position(int id) const { return liveTable.cell(liveTable.FindRowByKey(QString::number(id)), LiveColumn::Position); }

    QStringList asked;
};

TEST_F(AddressStepTest, AddressesReachThePositionCellUnlessStale)
{
    report(2, 0);
    report(2, 70);
    serveAddresses();
    // Newest first; the older line is 70 s behind the last address time, beyond 45 × 1.5.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(position(2), u"[10:01:10]:广东省广州市天河区"_qs);
}

TEST_F(AddressStepTest, LiveAddressesOffLeaveOnlyTheActiveTarget)
{
    report(2, 0);
    map.SetActiveVehicle(car(1).plate);
    report(1, 5);
    config.ditu_ad_getrealtime = u"关闭"_qs;
    serveAddresses();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(position(1), u"[10:00:05]:广东省广州市天河区"_qs);
    EXPECT_TRUE(position(2).isEmpty());
    EXPECT_EQ(channels.AddressChannel.output.size(), 0);
}

// The lookup lets events run; a vehicle taken out of the live table meanwhile moves the rows up,
// and the address must not land in the row the next vehicle now holds.
TEST_F(AddressStepTest, AnAddressForARowThatMovedDuringTheLookupIsDropped)
{
    geo.resolveOnAddressPage = [this](const QString& lng, const QString&) {
        asked << lng;
        liveTable.remove(liveTable.FindRowByKey(u"1"_qs));
        return u"广东省广州市天河区"_qs;
    };
    report(2, 0);
    serveAddresses();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(position(3).isEmpty());
    EXPECT_TRUE(position(2).isEmpty());
}

TEST_F(AddressStepTest, NothingIsAskedWhileTheAddressPageLoads)
{
    state.AD_WEB_RESET_flag = true;
    report(2, 0);
    serveAddresses();
    EXPECT_TRUE(asked.isEmpty());
}

// The threads as the program runs them: started by their watchdogs, a line shown through them,
// an ended thread replaced within a second.
TEST_F(MapDisplayStepTest, WatchdogsStartTheThreadsAndReplaceAnEndedOne)
{
    step.MapDisplayStarted = false;
    MapPipeline pipeline(channels, step, addressStep);
    pipeline.start();
    ASSERT_TRUE(PumpUntil([&] { return pipeline.mapThread() && pipeline.transferThread(); }, 2000));
    EXPECT_TRUE(logged().contains(u"地图显示初始进程：地图显示线程初始化完成!"_qs));
    EXPECT_TRUE(logged().contains(u"GPS接收数据缓存处理进程：GPS接收数据缓存处理线程初始化完成!"_qs));
    report(1, 0);
    ASSERT_TRUE(PumpUntil([&] { return calls().size() == 1; }, 2000));

    pipeline.mapThread()->requestInterruption();
    ASSERT_TRUE(PumpUntil([&] { return logged().contains(u"地图显示重启进程：地图显示重启线程完成!"_qs); }, 1500));
    report(1, 30);
    EXPECT_TRUE(PumpUntil([&] { return calls().size() == 2; }, 2000));
    pipeline.stop();
    EXPECT_EQ(pipeline.mapThread(), nullptr);
}
