/*
 * Loads the real map page for each of four map types into a QWebEnginePage and runs the whole
 * bridge against it. Each call must run without a script error and change the page's state as the
 * page's orvaMap helpers report. CheckedPage sits between the bridge and the engine, keeping each
 * failed script with its message; the fixture sets the map type from the test parameter and turns
 * labels on. A last test resolves province and city on the 51 address page through AddressPage.
 */
#include "addresspage.h"
#include "clock.h"
#include "forwardingmappage.h"
#include "geoservices.h"
#include "mappagebridge.h"
#include "mapstate.h"
#include "pageprobe.h"
#include "pumpwait.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "sysconfig.h"
#include "webenginemappage.h"

#include <QDir>
#include <QWebEnginePage>

#include <gtest/gtest.h>

namespace {

// The real page, with every script failure kept for the test to see.
class CheckedPage final : public ForwardingMapPage {
public:
    using ForwardingMapPage::ForwardingMapPage;
    void runScript(const QString& text, ScriptFailed onFailure) override
    {
        // Each failure is kept as the trimmed text, " -> " and the page's message, then handed to
        // the caller's own handler if it gave one.
        ForwardingMapPage::runScript(text, [this, text, onFailure](const QString& message) {
            failures << text.trimmed() + u" -> "_qs + message;
            if (onFailure) {
                onFailure(message);
            }
        });
    }
    QStringList failures;
};

struct PageCase {
    const char* name;
    const char16_t* mapType;
};

class MapPagesTest : public testing::TestWithParam<PageCase> {
protected:
    MapPagesTest()
    {
        log.makeCurrent();
        // The map type comes from the parameter, so each test runs once per page.
        config.ditu_combo = QString::fromUtf16(GetParam().mapType);
        config.bq_flag = u"开启"_qs;
    }

    // Reads one value back from the page by running the expression there.
    QVariant evaluate(const QString& expression) { return EvaluateOnPage(checked, expression); }

    // A click at the middle of the map, as the mouse would give it.
    void clickMapCentre()
    {
        // Fires mousedown, mouseup and click at the centre of the map element's bounding box.
        checked.runScript(u"(function(){var m=document.getElementById('map');var r=m.getBoundingClientRect();"
                          "var o={bubbles:true,cancelable:true,clientX:r.left+r.width/2,clientY:r.top+r.height/2,button:0};"
                          "['mousedown','mouseup','click'].forEach(function(t){m.dispatchEvent(new MouseEvent(t,o));});})();"_qs,
                          {});
        // Pumps events so the page can handle the click before the test reads the picked point.
        wait.wait(100);
    }

    ScriptedPrompter prompter;
    SystemClock clock;
    RunLog log{clock, prompter};
    SysConfig config;
    MapState state;
    EventLoopWait wait;
    LocalGeoServices geo;
    QWebEnginePage web;
    // Declaration order is construction order: each of these members is built on the one declared
    // just before it.
    WebEngineMapPage engine{web, wait, {}};
    CheckedPage checked{engine};
    MapPageBridge map{config, state, checked, wait, geo, prompter, QStringLiteral(ORVA_PROGRAM_DIR)};
};

} // namespace

MapFix fix(const QString& plate, const QString& lng, const QString& lat, const QString& direction)
{
    // Only plate, position and direction vary; the detail's quote and newline check escaping on
    // every page.
    return {plate, u"2026-12-13 10:00:00"_qs, lng, lat, u"42"_qs, u"ACC开 定位"_qs, u"门'开\n超速"_qs, u"false"_qs, direction};
}

TEST_P(MapPagesTest, TheFollowedVehiclesTrailTakesTheColourOfItsSpeed)
{
    map.LoadMapPage();
    ASSERT_TRUE(engine.complete());
    map.SetActiveVehicle(u"粤A00001"_qs);
    // Five fixes of the followed vehicle; the two of 100 must get the same colour.
    const QString speeds[] = {u"0"_qs, u"30"_qs, u"60"_qs, u"100"_qs, u"100"_qs};
    for (int i = 0; i < 5; ++i) {
        MapFix moving = fix(u"粤A00001"_qs, QStringLiteral("113.26%1").arg(i), u"23.129"_qs, u"东"_qs);
        moving.speed = speeds[i];
        map.ShowVehicleOnMap(moving, false);
    }
    EXPECT_EQ(evaluate(u"orvaMap.trailColours().join(',')"_qs).toString(),
              u"#6b7c93,#2e9d4a,#e08a1e,#d63a2f,#d63a2f"_qs);

    // Clearing the map starts the trail anew but keeps following the vehicle, as replay expects.
    map.RunMapScript(u"Map_ClearOverlays();"_qs);
    EXPECT_EQ(evaluate(u"orvaMap.trailLength()"_qs).toInt(), 0);
    EXPECT_EQ(evaluate(u"orvaMap.activePlate()"_qs).toString(), u"粤A00001"_qs);
    // The first fix after clearing starts a trail of length 1.
    map.ShowVehicleOnMap(fix(u"粤A00001"_qs, u"113.27"_qs, u"23.129"_qs, u"东"_qs), false);
    EXPECT_EQ(evaluate(u"orvaMap.trailLength()"_qs).toInt(), 1);
}

TEST_P(MapPagesTest, EveryCallOfTheContractRunsOnThePage)
{
    map.LoadMapPage();
    ASSERT_TRUE(engine.complete());
    ASSERT_EQ(evaluate(u"typeof BeginMonitoring_new"_qs).toString(), u"function"_qs);

    map.ShowVehicleOnMap(fix(u"粤A00001"_qs, u"113.264385"_qs, u"23.129112"_qs, u"东北"_qs), true);
    map.ShowVehicleOnMap(fix(u"粤A00002"_qs, u"113.300000"_qs, u"23.100000"_qs, u"西"_qs), false);
    map.ShowVehicleOnMap(fix(u"粤A00003"_qs, u"113.250000"_qs, u"23.150000"_qs, u"未知"_qs), true);
    // Three plates give three vehicles, whether corrected or not.
    EXPECT_EQ(evaluate(u"orvaMap.vehicleCount()"_qs).toInt(), 3);
    // A lowercase plate still selects the vehicle shown as '粤A00001'.
    map.SetActiveVehicle(u"粤a00001"_qs);
    map.ShowVehicleOnMap(fix(u"粤A00001"_qs, u"113.265000"_qs, u"23.130000"_qs, u"北"_qs), true);
    map.ShowVehicleOnMap(fix(u"粤A00001"_qs, u"113.266000"_qs, u"23.131000"_qs, u"北"_qs), true);
    EXPECT_EQ(evaluate(u"orvaMap.activePlate()"_qs).toString(), u"粤A00001"_qs);
    EXPECT_GE(evaluate(u"orvaMap.trailLength()"_qs).toInt(), 2);
    // More fixes of a shown plate move it rather than add a vehicle.
    EXPECT_EQ(evaluate(u"orvaMap.vehicleCount()"_qs).toInt(), 3);
    map.showLabels(false);
    map.RemoveVehicleFromMap(u"粤A00002"_qs);
    EXPECT_EQ(evaluate(u"orvaMap.vehicleCount()"_qs).toInt(), 2);

    map.ShowMarker({u"113.27"_qs, u"23.12"_qs, u"G_1"_qs, u"仓库"_qs, u"夜间'关闭"_qs, u"广州\n越秀"_qs, u"3"_qs});
    map.ShowMarker({u"113.28"_qs, u"23.13"_qs, u"G_2"_qs, u"油站"_qs, {}, {}, u"24"_qs});
    // The same id again replaces its point, so the count stays 2.
    map.ShowMarker({u"113.28"_qs, u"23.13"_qs, u"G_2"_qs, u"油站"_qs, {}, {}, u"25"_qs});
    EXPECT_EQ(evaluate(u"orvaMap.pointCount()"_qs).toInt(), 2);
    map.CenterMarker(u"113.27"_qs, u"23.12"_qs, u"G_1"_qs);
    map.RemoveMarker(u"G_2"_qs);
    EXPECT_EQ(evaluate(u"orvaMap.pointCount()"_qs).toInt(), 1);
    map.ClearMarkers();
    EXPECT_EQ(evaluate(u"orvaMap.pointCount()"_qs).toInt(), 0);

    EXPECT_FALSE(map.TakePickedPoint());
    EXPECT_EQ(prompter.texts().last(), u"抱歉,未获取到选取点，请先选取标注信息点！"_qs);
    map.OpenPicking();
    // Picking needs a real click on the map; the centre click is used again below to compare
    // positions.
    clickMapCentre();
    const std::optional<PickedPoint> picked = map.TakePickedPoint();
    ASSERT_TRUE(picked);
    map.DropPickedPoint();
    // Dropping the picked point clears marker_existed.
    EXPECT_EQ(evaluate(u"marker_existed"_qs).toInt(), 0);

    map.SetInitialPosition();
    EXPECT_EQ(prompter.texts().last(), u"设置初始位置成功！"_qs);
    // The map was centred on the point (give or take the pan that makes room for its popup), and
    // the click at the centre picked the centre; both come back in the page's own system.
    EXPECT_NEAR(config.init_long.toDouble(), 113.27, 0.1);
    EXPECT_NEAR(config.init_lat.toDouble(), 23.12, 0.1);
    EXPECT_NEAR(picked->lng, config.init_long.toDouble(), 1e-3);
    EXPECT_NEAR(picked->lat, config.init_lat.toDouble(), 1e-3);

    // Box zoom, animation and measuring are run only on the 51 page; each toggle is fed its own
    // result so it ends switched off again.
    if (config.ditu_combo == u"51地图") {
        map.ToggleBoxZoom(map.ToggleBoxZoom(u"开启拉框"_qs));
        map.ToggleAnimation(map.ToggleAnimation(u"开启动画"_qs));
        map.MeasureDistance();
        map.MeasureArea();
    }
    map.ClearAndRefresh();
    EXPECT_EQ(evaluate(u"orvaMap.vehicleCount()"_qs).toInt(), 0);
    // Across every call above, no script failed on this page.
    EXPECT_TRUE(checked.failures.isEmpty()) << checked.failures.join(u'\n').toStdString();

    // A failing call is reported and does not keep the next one from running.
    checked.runScript(u"no_such_function();"_qs, {});
    // The page still answers after a script error.
    EXPECT_EQ(evaluate(u"typeof initialize"_qs).toString(), u"function"_qs);
    ASSERT_EQ(checked.failures.size(), 1);
    EXPECT_TRUE(checked.failures[0].contains(u"ReferenceError"_qs)) << checked.failures[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, MapPagesTest,
                         testing::Values(PageCase{"Map51", u"51地图"}, PageCase{"Baidu", u"百度地图"},
                                         PageCase{"GoogleV2", u"谷歌地图V2"}, PageCase{"GoogleV3", u"谷歌地图V3"}),
                         [](const testing::TestParamInfo<PageCase>& page) { return std::string(page.param.name); });

// The 51 address page without an address service: the province and city of the point, from
// the bundled outlines.
TEST(AddressPage, TheFiftyOnePageNamesTheProvinceAndCity)
{
    SysConfig config;
    config.ditu_ad = u"51地图"_qs;
    config.GET_AD_WEB_runinterval = u"2000"_qs;
    MapState state;
    EventLoopWait wait;
    QWebEnginePage web;
    WebEngineMapPage engine(web, wait, {});
    AddressPage address(config, state, engine, wait, QStringLiteral(ORVA_PROGRAM_DIR));
    // Loading clears AD_WEB_RESET_flag.
    ASSERT_TRUE(address.LoadAddressPage());
    EXPECT_FALSE(state.AD_WEB_RESET_flag);
    const QString guangzhou = address.ResolveOnPage(u"113.264385"_qs, u"23.129112"_qs);
    EXPECT_TRUE(guangzhou.contains(u"广东"_qs) && guangzhou.contains(u"广州市"_qs)) << guangzhou.toStdString();
    // A point outside the bundled outlines and a position that is no number both give "false".
    EXPECT_EQ(address.ResolveOnPage(u"-40"_qs, u"-40"_qs), u"false"_qs);
    EXPECT_EQ(address.ResolveOnPage(u"1); alert(1"_qs, u"23"_qs), u"false"_qs);

    config.ditu_ad = u"百度地图"_qs;
    // The same page object can load again with the map type changed to Baidu.
    EXPECT_TRUE(address.LoadAddressPage());
}
