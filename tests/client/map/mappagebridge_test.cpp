/*
 * Drives MapPageBridge against the recording page from MapFixture and checks the exact script
 * texts each call hands the page. It also checks the wait markers MarkingWait writes into the same
 * list, and the log lines and prompter texts that follow failures. Each test sets SysConfig fields
 * (map type, map switch, System_Mode, initial position, proxy) and MapState, calls the bridge,
 * then compares page.scripts, page.loads, logged() or prompter.texts(). Later tests cover page
 * loading and a load overtaken by a newer one, the initial position read back from page globals,
 * the application proxy, the local coordinate conversion and the MapDisplayLine round trip.
 */
#include "mapdisplayline.h"
#include "mapfixture.h"
#include "mappagebridge.h"
#include "mapproxy.h"
#include "pumpwait.h"
#include "testtcpserver.h"
#include "webgeoservices.h"

#include <QNetworkProxy>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Fields in order: plate, time, lng, lat, speed, status, detail, flag, direction. The plate's
// lowercase letter comes out upper-cased in the expected texts ('粤A12345'), and the speed text
// "42" is sent as the bare number 42.
const MapFix Fix{u"粤a12345"_qs, u"2026-12-13 10:00:05"_qs, u"113.264385"_qs, u"23.129112"_qs, u"42"_qs,
                 u"ACC开 定位"_qs, u"超速"_qs, u"false"_qs, u"东北"_qs};

// Mixing in MapFixture gives each test a fresh bridge, page, config, state and log, reached by
// member name (map, page, config).
class MapPageBridgeTest : public testing::Test, protected MapFixture {};

} // namespace

// Every call's text as the page receives it; texts from data arrive as escaped literals.
TEST_F(MapPageBridgeTest, EachCallSendsItsText)
{
    // One row per call: a name for the failure message, the call itself, and every text the page
    // must receive from it, in order.
    const struct {
        const char* name;
        std::function<void(MapPageBridge&)> call;
        QStringList texts;
    } cases[] = {
        {"active target", [](MapPageBridge& bridge) { bridge.SetActiveVehicle(u" 粤a1'2 "_qs); }, {u"SetActiveCar('粤A1\\'2') ;"_qs}},
        {"no active target", [](MapPageBridge& bridge) { bridge.SetActiveVehicle({}); }, {u"SetActiveCar('') ;"_qs}},
        {"remove", [](MapPageBridge& bridge) { bridge.RemoveVehicleFromMap(u"粤A1"_qs); }, {u"RemoveMobileFromMap('粤A1') ;"_qs}},
        {"show point",
         [](MapPageBridge& bridge) {
             // The backslash in the fifth text and the CR LF in the sixth arrive escaped inside
             // quotes, while the two coordinates and the last text are written bare as numbers.
             bridge.ShowMarker({u"113.1"_qs, u"23.2"_qs, u"G_1"_qs, u"仓库"_qs, u"备注\\"_qs, u"一路\r\n二号"_qs, u"3"_qs});
         },
         {u" T_marker_show(113.1, 23.2, 'G_1', '仓库', '备注\\\\', '一路\\r\\n二号', 3) ;"_qs}},
        {"remove point", [](MapPageBridge& bridge) { bridge.RemoveMarker(u"G_1"_qs); }, {u" T_removemarkerbyguids('G_1'); "_qs}},
        {"centre point",
         [](MapPageBridge& bridge) { bridge.CenterMarker(u"113.1"_qs, u"23.2"_qs, u"G_1"_qs); },
         {u" T_marker_showcenter(113.1, 23.2, 'G_1') ;"_qs}},
        {"clear points", [](MapPageBridge& bridge) { bridge.ClearMarkers(); }, {u" T_marker_clearall() ;"_qs}},
        {"labels on", [](MapPageBridge& bridge) { bridge.showLabels(true); }, {u"\r\n showmarker = true ; "_qs}},
        {"labels off", [](MapPageBridge& bridge) { bridge.showLabels(false); }, {u"\r\n showmarker = false ; "_qs}},
        {"clear screen", [](MapPageBridge& bridge) { bridge.ClearAndRefresh(); }, {u"Map_ClearOverlays();"_qs}},
        {"distance", [](MapPageBridge& bridge) { bridge.MeasureDistance(); }, {u"PL_control.btnClick(true);"_qs}},
        {"area", [](MapPageBridge& bridge) { bridge.MeasureArea(); }, {u"PG_control.btnClick(true);"_qs}},
        {"pick", [](MapPageBridge& bridge) { bridge.OpenPicking(); }, {u"\topen_Marker();"_qs}},
        {"drop pick", [](MapPageBridge& bridge) { bridge.DropPickedPoint(); }, {u"\tclear_Marker();"_qs}},
        {"raw text", [](MapPageBridge& bridge) { bridge.RunMapScript(u"x = 1;"_qs); }, {u"x = 1;"_qs}},
    };
    // The expected texts below are the ones for this map type.
    config.ditu_combo = u"51地图"_qs;
    for (const auto& example : cases) {
        // Cleared per row so each comparison sees only that call's texts, wait markers included.
        page.scripts.clear();
        example.call(map);
        EXPECT_EQ(page.scripts, example.texts) << example.name;
    }
    // The recording page fails none of these texts, so no call logs anything.
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(MapPageBridgeTest, FixesAreShownWithTheirTextsQuoted)
{
    MapFix fix = Fix;
    // A quote and a newline in the detail text must come out escaped inside its quoted literal.
    fix.detail = u"门'开\n"_qs;
    fix.speed = u"042"_qs;
    // With correction off the call returns an empty string; only a corrected fix returns its time.
    EXPECT_EQ(map.ShowVehicleOnMap(fix, false), QString());
    // The page reads each position by the correction flag, so it comes with every fix; a number
    // is written anew, as a leading zero would make JavaScript read it as octal.
    EXPECT_EQ(page.scripts, (QStringList{u" xz = false ;"_qs,
                                         u"BeginMonitoring_new(113.264385, 23.129112, '粤A12345', 42, '2026-12-13 10:00:05', "
                                         "'ACC开 定位', '门\\'开\\n', 'false','东北') ;"_qs}));
}

TEST_F(MapPageBridgeTest, CorrectedFixesCarryTheConvertedPositionAndTheirTime)
{
    // Baidu converts through the "baidu" system and the 51 map through the "google" one, as the
    // line below picks.
    for (const QString& mapType : {u"百度地图"_qs, u"51地图"_qs}) {
        page.scripts.clear();
        config.ditu_combo = mapType;
        // The service answers "lng,lat" as one text, e.g. "116.410244,39.916404" in the test at
        // the end of this file; sections 0 and 1 split it.
        const QString converted = geo.ConvertCoordinates(mapType == u"百度地图" ? u"baidu"_qs : u"google"_qs, Fix.lng, Fix.lat);
        // A corrected fix returns the time part of its time text, here "10:00:05".
        EXPECT_EQ(map.ShowVehicleOnMap(Fix, true), u"10:00:05"_qs);
        ASSERT_EQ(page.scripts.size(), 2);
        EXPECT_EQ(page.scripts[0], u" xz = true ;"_qs);
        EXPECT_TRUE(page.scripts[1].startsWith(u"BeginMonitoring_new("_qs + converted.section(u',', 0, 0) + u", "_qs
                                               + converted.section(u',', 1, 1) + u", '粤A12345'"_qs))
            << page.scripts[1].toStdString();
        // Makes sure the conversion moved the point, so the prefix check above cannot pass on the
        // raw position.
        EXPECT_NE(converted, Fix.lng + u',' + Fix.lat);
    }
}

// A conversion service that does not answer: the fix goes to the map as it came, uncorrected.
TEST_F(MapPageBridgeTest, AFailedCorrectionShowsTheRawPositionWithoutATime)
{
    config.ditu_combo = u"百度地图"_qs;
    // A port with nothing listening makes every conversion request fail.
    config.convert_service_url = u"http://127.0.0.1:%1"_qs.arg(TestTcpServer::closedPort());
    EventLoopWait pumping;
    WebGeoServices web(config, pumping);
    // Built by hand because the fixture's bridge uses the local services; EventLoopWait pumps
    // events so the request can run and fail.
    MapPageBridge uncorrected(config, state, page, pumping, web, prompter, u"/program"_qs);
    EXPECT_EQ(uncorrected.ShowVehicleOnMap(Fix, true), QString());
    // The flag is sent as false because no correction took place, and the position is the one the
    // fix came with.
    EXPECT_EQ(page.scripts, (QStringList{u" xz = false ;"_qs,
                                         u"BeginMonitoring_new(113.264385, 23.129112, '粤A12345', 42, '2026-12-13 10:00:05', "
                                         "'ACC开 定位', '超速', 'false','东北') ;"_qs}));
}

// What cannot be converted is not shown either: a position that is no number never reaches
// the page as code.
TEST_F(MapPageBridgeTest, FixesWithoutANumberAreLoggedNotSent)
{
    MapFix fix = Fix;
    // With correction on, this text fails conversion, so only the flag line reaches the page and
    // the text itself never does.
    fix.lng = u"113.2); alert(1"_qs;
    EXPECT_EQ(map.ShowVehicleOnMap(fix, true), QString());
    EXPECT_EQ(page.scripts, QStringList{u" xz = false ;"_qs});
    fix = Fix;
    // With correction off, a speed that is no number also keeps the position text from being sent.
    fix.speed = u"fast"_qs;
    map.ShowVehicleOnMap(fix, false);
    // One log line for each of the two bad fixes, both the same display-failure message.
    EXPECT_EQ(logged(), (QStringList{u"车辆位置地图显示出错!"_qs, u"车辆位置地图显示出错!"_qs}));
}

TEST_F(MapPageBridgeTest, FailedCallsWriteTheirOwnLogLines)
{
    // page.failing holds exact texts the recording page reports as failed; the third is an
    // active-target call.
    page.failing = QStringList{u" T_marker_clearall() ;"_qs, u" T_marker_showcenter(1, 2, 'g') ;"_qs, u"SetActiveCar('') ;"_qs};
    map.ClearMarkers();
    map.CenterMarker(u"1"_qs, u"2"_qs, u"g"_qs);
    map.SetActiveVehicle({});
    // Only two lines: the failed active-target call writes no log line, and the others appear in
    // call order.
    EXPECT_EQ(logged(), (QStringList{u"标注信息显示清空出错!"_qs, u"标注信息居中显示出错!"_qs}));
}

// With System_Mode 1 and the page still loading, a call that stops waiting when the map switch
// is off goes on at once; the others would still wait.
TEST_F(MapPageBridgeTest, SystemModeWaitsBeforeTheListedCalls)
{
    // For each call, the single marker expected when System_Mode is 1; an empty text means the
    // call never waits.
    const struct {
        const char* name;
        std::function<void(MapPageBridge&)> call;
        QString waitWithModeSet;
    } cases[] = {
        {"fix", [](MapPageBridge& bridge) { bridge.ShowVehicleOnMap(Fix, false); }, u"<wait>"_qs},
        {"remove", [](MapPageBridge& bridge) { bridge.RemoveVehicleFromMap(u"A"_qs); }, u"<wait>"_qs},
        {"show point", [](MapPageBridge& bridge) { bridge.ShowMarker({u"1"_qs, u"2"_qs, u"g"_qs, {}, {}, {}, u"1"_qs}); }, u"<wait>"_qs},
        {"remove point", [](MapPageBridge& bridge) { bridge.RemoveMarker(u"g"_qs); }, u"<wait>"_qs},
        {"centre point", [](MapPageBridge& bridge) { bridge.CenterMarker(u"1"_qs, u"2"_qs, u"g"_qs); }, u"<wait>"_qs},
        {"clear points", [](MapPageBridge& bridge) { bridge.ClearMarkers(); }, u"<wait>"_qs},
        {"active", [](MapPageBridge& bridge) { bridge.SetActiveVehicle(u"A"_qs); }, u"<blocked>"_qs},
        {"labels", [](MapPageBridge& bridge) { bridge.showLabels(true); }, u"<blocked>"_qs},
        {"clear screen", [](MapPageBridge& bridge) { bridge.ClearAndRefresh(); }, u"<blocked>"_qs},
        {"distance", [](MapPageBridge& bridge) { bridge.MeasureDistance(); }, QString()},
        {"pick", [](MapPageBridge& bridge) { bridge.OpenPicking(); }, QString()},
        {"animation", [](MapPageBridge& bridge) { bridge.ToggleAnimation(u"开启动画"_qs); }, QString()},
    };
    config.ditu_combo = u"51地图"_qs;
    // The map switch off and the page still loading: a wait that ends when the switch is off holds
    // at once ("<wait>"), the others report "<blocked>".
    config.ditu_on_off = u"关闭"_qs;
    page.isComplete = false;
    // With mode 0 no call waits at all.
    for (const int mode : {0, 1}) {
        config.System_Mode = mode;
        for (const auto& example : cases) {
            page.scripts.clear();
            example.call(map);
            // Wait markers are the only texts starting with '<'.
            const QStringList waits = page.scripts.filter(QRegularExpression(u"^<"_qs));
            const QString expected = mode == 1 ? example.waitWithModeSet : QString();
            EXPECT_EQ(waits, expected.isEmpty() ? QStringList() : QStringList{expected})
                << example.name << " with System_Mode " << mode;
            // The call's own text follows any marker, so even a wait that reports blocked does not
            // keep the call from sending it.
            EXPECT_FALSE(page.scripts.last().startsWith(u'<')) << example.name;
        }
    }
}

TEST_F(MapPageBridgeTest, LoadingAPageInitialisesItAndRestoresTheTargetAndPoints)
{
    QStringList steps;
    // Records each tools switch and whether MAP_WEB_RESET_flag is still set at that moment, which
    // shows the tools switch happens during loading.
    map.hooks.enableTools = [&](bool on) { steps << (on ? u"tools on"_qs : u"tools off"_qs) << (state.MAP_WEB_RESET_flag ? u"loading"_qs : u"idle"_qs); };
    map.hooks.LoadCustomPoints = [&] { steps << u"points"_qs; };
    state.active_cart = u"粤A1"_qs;
    // A nonzero count shows that loading resets it to 0.
    state.ActiveFixCount = 7;
    // Spaces around the map type still select the 51 page.
    config.ditu_combo = u" 51地图 "_qs;
    config.bq_flag = u"开启"_qs;
    map.LoadMapPage();
    // Page path: program directory, then NEW_MAP/MapPages/, then the file for the map type.
    EXPECT_EQ(page.loads, QStringList{u"/program/NEW_MAP/MapPages/51map.htm"_qs});
    // Order: the load marker, two waits, initialisation at the default position with labels on and
    // overlays cleared, the 51 page's measuring and zoom controls, then the active target
    // restored.
    EXPECT_EQ(page.scripts, (QStringList{u"<load>"_qs, u"<wait>"_qs, u"<wait>"_qs,
                                         u"initialize(113.2759952545166,23.117055306224895);\r\n showmarker = true ; \r\n Map_ClearOverlays() ; "_qs,
                                         u"\r\n\tvar PL_control=new LTPolyLineControl();\r\n\tmaps.addControl(PL_control);\r\n\tPL_control.setVisible(false);"
                                         "\r\n\tvar PG_control=new LTPolygonControl();\r\n\tmaps.addControl(PG_control);\r\n\tPG_control.setVisible(false);"
                                         "\r\n zoomTool = new LTZoomTool(maps); "_qs,
                                         u"SetActiveCar('粤A1') ;"_qs}));
    // The points hook runs after the tools switch; the Baidu load below expects no points step.
    EXPECT_EQ(steps, (QStringList{u"tools on"_qs, u"loading"_qs, u"points"_qs}));
    EXPECT_FALSE(state.MAP_WEB_RESET_flag);
    // The reset flag is cleared and the fix count zeroed once the load finishes.
    EXPECT_EQ(state.ActiveFixCount, 0);

    steps.clear();
    page.scripts.clear();
    config.ditu_combo = u"百度地图"_qs;
    config.bq_flag = u"关闭"_qs;
    config.marker_showflag = u"关闭"_qs;
    map.LoadMapPage();
    EXPECT_EQ(page.loads.last(), u"/program/NEW_MAP/MapPages/BaiDuMap.htm"_qs);
    // Index 3 skips the load marker and two waits; the Baidu form ends "Map_ClearOverlays(); "
    // with no space before the semicolon, unlike the 51 form.
    EXPECT_EQ(page.scripts[3], u"initialize(113.2759952545166,23.117055306224895);\r\n showmarker = false ; \r\n Map_ClearOverlays(); "_qs);
    // Five texts: no control setup this time, only the load marker, two waits, initialisation and
    // the restored target.
    EXPECT_EQ(page.scripts.size(), 5);
    EXPECT_EQ(steps, (QStringList{u"tools off"_qs, u"loading"_qs}));
}

// A page left without a map is worse than the default place: an initial position that is no
// number falls back to it.
TEST_F(MapPageBridgeTest, AnInitialPositionThatIsNoNumberFallsBackToTheDefault)
{
    config.ditu_combo = u"百度地图"_qs;
    // A text that would run as code if sent; the latitude's leading zero is checked separately.
    config.init_long = u"113.2);alert(1"_qs;
    config.init_lat = u"023.5"_qs;
    map.LoadMapPage();
    // The whole pair falls back to the default, although the latitude alone was a number.
    EXPECT_TRUE(page.scripts.contains(u"initialize(113.2759952545166,23.117055306224895);\r\n showmarker = false ; \r\n Map_ClearOverlays(); "_qs));
    config.init_long = u"0113.5"_qs;
    page.scripts.clear();
    map.LoadMapPage();
    // Both leading zeros are dropped: "0113.5" becomes 113.5 and "023.5" becomes 23.5.
    EXPECT_TRUE(page.scripts[3].startsWith(u"initialize(113.5,23.5);"_qs)) << page.scripts[3].toStdString();
}

// A load that lets a newer one start during its waits leaves the page to the newer one.
TEST_F(MapPageBridgeTest, ALoadOvertakenDuringItsWaitsStops)
{
    config.ditu_combo = u"51地图"_qs;
    // Runs once, inside the first wait of the first load: it switches to Baidu and starts a second
    // load from within the first.
    wait.onWait = [&] {
        config.ditu_combo = u"百度地图"_qs;
        map.LoadMapPage();
    };
    map.LoadMapPage();
    // Both pages were loaded, 51 first.
    EXPECT_EQ(page.loads, (QStringList{u"/program/NEW_MAP/MapPages/51map.htm"_qs, u"/program/NEW_MAP/MapPages/BaiDuMap.htm"_qs}));
    const QStringList initialised = page.scripts.filter(QRegularExpression(u"^initialize"_qs));
    ASSERT_EQ(initialised.size(), 1);
    // The single initialisation is the Baidu one, as its ending shows, and the 51 controls below
    // never go out: the first load stops after its wait.
    EXPECT_TRUE(initialised[0].endsWith(u" Map_ClearOverlays(); "_qs));
    EXPECT_TRUE(page.scripts.filter(u"LTPolyLineControl"_qs).isEmpty());
    EXPECT_FALSE(state.MAP_WEB_RESET_flag);
}

TEST_F(MapPageBridgeTest, AMapTypeWithoutAPageStillGetsTheTargetAndPoints)
{
    int pointLoads = 0;
    map.hooks.LoadCustomPoints = [&] { ++pointLoads; };
    // The replayed plate takes the place of the active target and is sent upper-cased.
    map.hooks.replayVehicle = [] { return std::optional(u"粤b9"_qs); };
    config.ditu_combo = u"某地图"_qs;
    // No page exists for this map type, yet the target is set and the points hook runs once.
    map.LoadMapPage();
    EXPECT_TRUE(page.loads.isEmpty());
    EXPECT_EQ(page.scripts, QStringList{u"SetActiveCar('粤B9') ;"_qs});
    EXPECT_EQ(pointLoads, 1);

    page.scripts.clear();
    // A blank map type sends nothing and leaves the points hook uncalled, so pointLoads stays 1.
    config.ditu_combo = u"  "_qs;
    map.LoadMapPage();
    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_EQ(pointLoads, 1);
}

TEST_F(MapPageBridgeTest, TheMapCentreBecomesTheInitialPosition)
{
    config.ditu_combo = u"百度地图"_qs;
    map.LoadMapPage();
    page.scripts.clear();
    // Stands in for the globals the page's centre script leaves behind.
    page.globals = {{u"now_centerLong"_qs, 114.05}, {u"now_centerLat"_qs, 22.5432109876}};
    map.SetInitialPosition();
    // The bridge asks the page for its centre and waits before reading the globals.
    EXPECT_EQ(page.scripts, (QStringList{u"init_GetCenterLongLat();"_qs, u"<wait>"_qs}));
    EXPECT_EQ(config.init_long, u"114.05"_qs);
    // Read back as text with every digit kept: 22.5432109876 stays "22.5432109876".
    EXPECT_EQ(config.init_lat, u"22.5432109876"_qs);
    EXPECT_EQ(prompter.texts(), QStringList{u"设置初始位置成功！"_qs});

    page.globals.remove(u"now_centerLat"_qs);
    // Without the latitude global the call fails, and the saved position keeps the previous value.
    map.SetInitialPosition();
    EXPECT_EQ(config.init_lat, u"22.5432109876"_qs);
    EXPECT_EQ(prompter.texts().last(), u"设置初始位置失败！"_qs);
}

// A page without a map still has the centre globals it declares (0, 0): they are no position to
// start the next map at.
TEST_F(MapPageBridgeTest, APageWithoutAMapGivesNoInitialPosition)
{
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"no page loaded", [] {}},
        {"the switch off while the page loaded",
         [&] {
             config.ditu_on_off = u"关闭"_qs;
             page.isComplete = false;
             map.LoadMapPage();
             config.ditu_on_off = u"开启"_qs;
             page.isComplete = true;
         }},
        {"the map did not initialise",
         [&] {
             // Matches the initialisation text exactly, since the saved position 113.5, 23.5 set
             // below goes into it.
             page.failing = {u"initialize(113.5,23.5);\r\n showmarker = false ; \r\n Map_ClearOverlays(); "_qs};
             map.LoadMapPage();
         }},
        {"the centre could not be read",
         [&] {
             map.LoadMapPage();
             // Fails only the centre request, after a load that went well.
             page.failing = {u"init_GetCenterLongLat();"_qs};
         }},
    };
    // Each row starts from Baidu, no failing texts, zero centre globals and a known saved
    // position, then lets its arrangement spoil the map.
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        config.ditu_combo = u"百度地图"_qs;
        page.failing.clear();
        page.globals = {{u"now_centerLong"_qs, 0}, {u"now_centerLat"_qs, 0}};
        config.init_long = u"113.5"_qs;
        config.init_lat = u"23.5"_qs;
        arrange();
        map.SetInitialPosition();
        // Whatever went wrong, the saved position is untouched and the failure prompt is shown.
        EXPECT_EQ(config.init_long, u"113.5"_qs);
        EXPECT_EQ(config.init_lat, u"23.5"_qs);
        EXPECT_EQ(prompter.texts().last(), u"设置初始位置失败！"_qs);
    }
}

// A client started with the map switch off has a page without a map until the switch turns on.
TEST_F(MapPageBridgeTest, TurningTheSwitchOnLoadsAPageLeftWithoutItsMap)
{
    config.ditu_combo = u"百度地图"_qs;
    config.ditu_on_off = u"关闭"_qs;
    page.isComplete = false;
    // With the switch off and the page incomplete, the page is loaded once but left without a
    // usable map.
    map.LoadMapPage();
    ASSERT_EQ(page.loads.size(), 1);

    config.ditu_on_off = u"开启"_qs;
    page.isComplete = true;
    map.MapSwitchedOn();
    EXPECT_EQ(page.loads.size(), 2);
    // Counted over both loads: the second load initialises the map again.
    EXPECT_EQ(page.scripts.filter(QRegularExpression(u"^initialize"_qs)).size(), 2);

    // A page showing its map stays as it is.
    map.MapSwitchedOn();
    EXPECT_EQ(page.loads.size(), 2);
}

TEST_F(MapPageBridgeTest, APickedPointIsReadFromThePage)
{
    // With no globals on the page at all, the read itself fails.
    EXPECT_FALSE(map.TakePickedPoint());
    EXPECT_EQ(prompter.texts().last(), u"选择位置获取失败！"_qs);
    page.globals = {{u"marker_existed"_qs, 0}, {u"marker_tmp_Long"_qs, 0}, {u"marker_tmp_Lat"_qs, 0}};
    // Globals present but marker_existed 0: nothing was picked, a different prompt.
    EXPECT_FALSE(map.TakePickedPoint());
    EXPECT_EQ(prompter.texts().last(), u"抱歉,未获取到选取点，请先选取标注信息点！"_qs);
    page.globals = {{u"marker_existed"_qs, 1}, {u"marker_tmp_Long"_qs, 113.5}, {u"marker_tmp_Lat"_qs, 23.25}};
    const std::optional<PickedPoint> picked = map.TakePickedPoint();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->lng, 113.5);
    EXPECT_EQ(picked->lat, 23.25);
    // The page is asked for the picked point before the globals are read.
    EXPECT_EQ(page.scripts.first(), u"\tgetParam_Marker();"_qs);
    // A successful read adds no prompt to the two before it.
    EXPECT_EQ(prompter.texts().size(), 2);
}

TEST_F(MapPageBridgeTest, TheSwitchingToolsTurnTheirCaptions)
{
    // Each toggle returns the caption for the opposite state and sends true when turning on, false
    // when turning off.
    EXPECT_EQ(map.ToggleAnimation(u"开启动画"_qs), u"关闭动画"_qs);
    EXPECT_EQ(map.ToggleAnimation(u"关闭动画"_qs), u"开启动画"_qs);
    EXPECT_EQ(map.ToggleBoxZoom(u"开启拉框"_qs), u"关闭拉框"_qs);
    EXPECT_EQ(map.ToggleBoxZoom(u"关闭拉框"_qs), u"开启拉框"_qs);
    EXPECT_EQ(page.scripts, (QStringList{u"\t maps.mapCartoonControl(true); "_qs, u"\t maps.mapCartoonControl(false); "_qs,
                                         u"zoomTool.open(true);"_qs, u"zoomTool.open(false);"_qs}));
}

TEST_F(MapPageBridgeTest, TheMapProxyIsTheProgramsAndAsksTheServerFirst)
{
    int fetched = 0;
    // Counts the fetches and supplies the proxy host as the server would.
    map.hooks.fetchProxyParams = [&] {
        ++fetched;
        config.ditu_proxy_ip = u"10.0.0.9"_qs;
        return true;
    };
    config.ditu_combo.clear();
    map.LoadMapPage();
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    // With the proxy switch off the server is not asked and no application proxy is set, even for
    // an empty map type.
    EXPECT_EQ(fetched, 0);
    EXPECT_FALSE(MapProxyCredentials(config));

    config.ditu_proxy_switch = u"开启"_qs;
    config.ditu_proxy_port = u"8080"_qs;
    config.ditu_proxy_userid = u"map"_qs;
    config.ditu_proxy_userpw = u"secret"_qs;
    map.LoadMapPage();
    // With the switch on the server is asked once, before the proxy is built from its answer.
    EXPECT_EQ(fetched, 1);
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), u"10.0.0.9"_qs);
    EXPECT_EQ(proxy.port(), 8080);
    EXPECT_EQ(proxy.user(), u"map"_qs);
    ASSERT_TRUE(MapProxyCredentials(config));
    EXPECT_EQ(MapProxyCredentials(config)->password, u"secret"_qs);

    config.ditu_proxy_authtype = u" basic "_qs;
    // With this auth type, trimmed of its spaces, the proxy object carries no user.
    EXPECT_TRUE(MapProxyOf(config).user().isEmpty());
    // The application proxy is process-wide, so it is reset for the tests that follow.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// The published reference values of the two offsets; outside China nothing moves.
TEST(LocalGeoServices, ConvertsToTheNationalAndBaiduSystems)
{
    LocalGeoServices geo;
    EXPECT_EQ(geo.ConvertCoordinates(u"google"_qs, u"116.404"_qs, u"39.915"_qs), u"116.410244,39.916404"_qs);
    EXPECT_EQ(geo.ConvertCoordinates(u"baidu"_qs, u"116.404"_qs, u"39.915"_qs), u"116.416627,39.922700"_qs);
    // Outside China the point comes back unmoved, written to six decimals.
    EXPECT_EQ(geo.ConvertCoordinates(u"google"_qs, u"2.3522"_qs, u"48.8566"_qs), u"2.352200,48.856600"_qs);
    // An unknown system name and a coordinate that is no number both give ConversionFailed.
    EXPECT_EQ(geo.ConvertCoordinates(u"bing"_qs, u"116.404"_qs, u"39.915"_qs), ConversionFailed);
    EXPECT_EQ(geo.ConvertCoordinates(u"google"_qs, u"east"_qs, u"39.915"_qs), ConversionFailed);
}

// Commas and percent signs in the texts are escaped, so no text shifts the fields after it.
TEST(MapDisplayLine, TextsWithCommasSurviveTheLine)
{
    // Fields: plate, time, longitude with seven decimals, latitude, speed, status, detail,
    // direction, row and vehicle number.
    const QString line = MapDisplayLine({u"粤A1"_qs, QDateTime(QDate(2026, 12, 13), QTime(10, 0, 5)), 113.2643851, 23.129112, 42,
                                         u"ACC开,定位"_qs, u"门开,超速 100%2C"_qs, u"东北"_qs, 3, 17});
    // Twelve commas, so thirteen fields; the commas inside the texts are escaped and do not count.
    EXPECT_EQ(line.count(u','), 12);
    const auto read = ReadMapDisplayLine(line);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fix.plate, u"粤A1"_qs);
    EXPECT_EQ(read->fix.time, u"2026-12-13 10:00:05"_qs);
    EXPECT_EQ(read->fixTime, QDateTime(QDate(2026, 12, 13), QTime(10, 0, 5)));
    // The longitude is rounded to six decimals: 113.2643851 becomes "113.264385".
    EXPECT_EQ(read->fix.lng, u"113.264385"_qs);
    EXPECT_EQ(read->fix.status, u"ACC开,定位"_qs);
    EXPECT_EQ(read->fix.detail, u"门开,超速 100%2C"_qs);
    EXPECT_EQ(read->fix.direction, u"东北"_qs);
    // Flag and correction are not given above; the line reads them as "false" and true.
    EXPECT_EQ(read->fix.flag, u"false"_qs);
    EXPECT_TRUE(read->correct);
    EXPECT_EQ(read->row, 3);
    EXPECT_EQ(read->vehicleNumber, u"17"_qs);
    // Too few fields and one field too many are both rejected.
    EXPECT_FALSE(ReadMapDisplayLine(u"粤A1,2026-12-13"_qs));
    EXPECT_FALSE(ReadMapDisplayLine(line + u",extra"_qs));
}
