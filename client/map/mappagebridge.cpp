/*
 * Drives the map page from the main thread. LoadMapPage loads the page for the configured map
 * type, waits for it and runs its setup script; the other methods turn vehicle, marker and tool
 * actions into MapScripts text, run through run(), which logs failures instead of returning them.
 * When System_Mode is 1, most actions first wait until the page has completed. MAP_WEB_RESET_flag
 * is set while a page loads, and m_mapShown tells whether the last setup script ran on a complete
 * page without failing.
 */
#include "mappagebridge.h"

#include "datetimetext.h"
#include "geoservices.h"
#include "mappage.h"
#include "mapproxy.h"
#include "mapstate.h"
#include "maptypes.h"
#include "prompter.h"
#include "pumpwait.h"
#include "runlog.h"
#include "sysconfig.h"

#include <QDir>

namespace {

// A page that never completes still lets the caller go on after this long.
constexpr int ReadyWaitMs = 60'000;

const QString ShowFailed = QStringLiteral("车辆位置地图显示出错!");
const QString MarkerFailed = QStringLiteral("标注信息显示出错!");

const QString AnimationOn = QStringLiteral("开启动画");
const QString AnimationOff = QStringLiteral("关闭动画");
const QString BoxZoomOn = QStringLiteral("开启拉框");
const QString BoxZoomOff = QStringLiteral("关闭拉框");

// nullopt both when the global could not be read and when its value is no number.
std::optional<double> numberOf(const std::optional<QVariant>& value)
{
    if (!value) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = value->toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

MapPageBridge::MapPageBridge(SysConfig& config, MapState& state, MapPage& page, PumpWait& wait, GeoServices& geo,
                             Prompter& prompter, QString programDirectory)
    : m_config(config)
    , m_state(state)
    , m_page(page)
    , m_wait(wait)
    , m_geo(geo)
    , m_prompter(prompter)
    , m_programDirectory(std::move(programDirectory))
{
}

QString MapPageBridge::mapType() const
{
    return m_config.ditu_combo.trimmed();
}

bool MapPageBridge::mapSwitchOn() const
{
    return m_config.ditu_on_off == SwitchOn;
}

bool MapPageBridge::markersShown() const
{
    return m_config.marker_showflag == SwitchOn;
}

void MapPageBridge::LoadMapPage()
{
    m_geo.LoadAddressPage();
    applyProxy();
    const QString typeName = mapType();
    if (typeName.isEmpty()) {
        return;
    }
    if (const MapType* type = FindMapType(typeName)) {
        // The waits below let events run, so another LoadMapPage may start meanwhile; this older
        // call then sees a changed m_loads and returns before running its setup.
        const int load = ++m_loads;
        // A fresh flag for each load, so a late failure from an earlier load's script clears only
        // that load's flag.
        m_mapShown = std::make_shared<bool>(false);
        m_state.MAP_WEB_RESET_flag = true;
        if (hooks.enableTools) {
            hooks.enableTools(type->tools);
        }
        m_page.load(QDir(m_programDirectory).filePath(MapPagesFolder + u'/' + type->page.toString()));
        // First waits until navigation stops or the map switch goes off, then until the document
        // completes; each wait ends after ReadyWaitMs at most.
        m_wait.waitUntil([this] { return !m_page.busy() || !mapSwitchOn(); }, ReadyWaitMs);
        WaitMapPageReady(true);
        if (load != m_loads) {
            return;
        }
        const bool map51 = typeName == Map51Name;
        const bool labels = m_config.bq_flag == SwitchOn;
        std::optional<QString> initialise = MapScripts::Initialise(m_config.init_long, m_config.init_lat, labels, map51);
        if (!initialise) {
            // A position that is no number would leave the page without a map.
            const SysConfig defaults;
            initialise = MapScripts::Initialise(defaults.init_long, defaults.init_lat, labels, map51);
        }
        *m_mapShown = m_page.complete();
        m_page.runScript(*initialise, [shown = m_mapShown](const QString&) { *shown = false; });
        if (map51) {
            run(MapScripts::ToolSetUp());
        }
        // Cleared even when the waits timed out, so lines are shown again afterwards.
        m_state.MAP_WEB_RESET_flag = false;
    }
    // Reached also when no map type matched the name. A replayed vehicle takes precedence over the
    // stored active target.
    const std::optional<QString> replayed = hooks.replayVehicle ? hooks.replayVehicle() : std::nullopt;
    SetActiveVehicle(replayed ? replayed->toUpper() : m_state.active_cart);
    if (markersShown() && hooks.LoadCustomPoints) {
        hooks.LoadCustomPoints();
    }
}

void MapPageBridge::MapSwitchedOn()
{
    // Reloads only when the last load did not show the map.
    if (!*m_mapShown) {
        LoadMapPage();
    }
}

void MapPageBridge::applyProxy()
{
    // Proxy parameters are fetched only when both switches are on and a hook is set; the proxy is
    // applied in every case.
    if (m_config.ditu_proxy_switch == SwitchOn && m_config.ditu_proxy_autogetparam == SwitchOn && hooks.fetchProxyParams) {
        hooks.fetchProxyParams();
    }
    ApplyMapProxy(m_config);
}

void MapPageBridge::StopPage()
{
    m_page.stop();
}

void MapPageBridge::RunMapScript(const QString& text)
{
    run(text);
}

bool MapPageBridge::WaitMapPageReady(bool stopWhenSwitchOff)
{
    // With stopWhenSwitchOff, switching the map off also ends the wait.
    return m_wait.waitUntil([&] { return m_page.complete() || (stopWhenSwitchOff && !mapSwitchOn()); }, ReadyWaitMs);
}

void MapPageBridge::waitIfModeSet(bool stopWhenSwitchOff)
{
    if (m_config.System_Mode == 1) {
        WaitMapPageReady(stopWhenSwitchOff);
    }
}

void MapPageBridge::run(const QString& text, const QString& failureLog)
{
    // failureLog is captured by copy because the failure may be told after this call returns.
    m_page.runScript(text, [failureLog](const QString&) {
        if (!failureLog.isEmpty()) {
            WriteLog(failureLog);
        }
    });
}

// A script that could not be built is logged like one that failed in the page.
void MapPageBridge::run(const std::optional<QString>& text, const QString& failureLog)
{
    if (text) {
        run(*text, failureLog);
    } else if (!failureLog.isEmpty()) {
        WriteLog(failureLog);
    }
}

std::optional<QVariant> MapPageBridge::readPageGlobal(const QString& name)
{
    return m_page.readGlobal(name);
}

QString MapPageBridge::ShowVehicleOnMap(MapFix fix, bool correct)
{
    fix.plate = fix.plate.toUpper();
    QString correctionTime;
    bool corrected = false;
    // Example: a result "116.404000,39.915000" is split at its comma into the new lng and lat.
    // ConversionFailed, or a result without a comma, leaves the raw position and an empty
    // correction time.
    if (correct) {
        const QString converted = m_geo.ConvertCoordinates(CorrectionServiceOf(mapType()), fix.lng, fix.lat);
        const qsizetype comma = converted.indexOf(u',');
        corrected = converted != ConversionFailed && comma >= 0;
        if (corrected) {
            fix.lng = converted.left(comma);
            fix.lat = converted.mid(comma + 1);
            // The correction time is the time of day of the fix, not the current time.
            correctionTime = DateTimeText::formatTime(DateTimeText::parseDateTime(fix.time).time());
        }
    }
    // Also for a fix shown without correction: the page reads every position by this flag.
    run(MapScripts::CorrectionFlag(corrected), ShowFailed);
    waitIfModeSet(true);
    run(MapScripts::BeginMonitoring(fix), ShowFailed);
    return correctionTime;
}

void MapPageBridge::SetActiveVehicle(const QString& plate)
{
    // Stored trimmed and uppercased, so an all-blank plate clears the active target.
    const QString active = plate.trimmed().toUpper();
    m_state.active_cart = active;
    waitIfModeSet(false);
    // Restarts the count the display steps compare with actcar_maxp.
    m_state.ActiveFixCount = 0;
    run(MapScripts::SetActiveCar(active));
}

void MapPageBridge::RemoveVehicleFromMap(QString plate)
{
    waitIfModeSet(true);
    run(MapScripts::RemoveMobile(plate));
}

void MapPageBridge::ShowMarker(MapMarker marker)
{
    waitIfModeSet(true);
    run(MapScripts::MarkerShow(marker), MarkerFailed);
}

void MapPageBridge::RemoveMarker(QString guid)
{
    waitIfModeSet(true);
    run(MapScripts::MarkerRemove(guid), MarkerFailed);
}

void MapPageBridge::CenterMarker(QString lng, QString lat, QString guid)
{
    waitIfModeSet(true);
    run(MapScripts::MarkerCenter(lng, lat, guid), QStringLiteral("标注信息居中显示出错!"));
}

void MapPageBridge::ClearMarkers()
{
    waitIfModeSet(true);
    run(MapScripts::MarkersClear, QStringLiteral("标注信息显示清空出错!"));
}

void MapPageBridge::showLabels(bool labels)
{
    // Without a map type no page was loaded, so there is nothing to switch.
    if (mapType().isEmpty()) {
        return;
    }
    waitIfModeSet(false);
    run(MapScripts::LabelSwitch(labels));
}

void MapPageBridge::ClearAndRefresh()
{
    waitIfModeSet(false);
    run(MapScripts::ClearOverlays);
    // The address page is reloaded along with the cleared overlays, and custom points are drawn
    // again when markers are on.
    m_geo.LoadAddressPage();
    if (markersShown() && hooks.LoadCustomPoints) {
        hooks.LoadCustomPoints();
    }
}

void MapPageBridge::SetInitialPosition()
{
    waitIfModeSet(false);
    const auto centreRead = std::make_shared<bool>(true);
    m_page.runScript(MapScripts::ReadCentre, [centreRead](const QString&) { *centreRead = false; });
    WaitMapPageReady(false);
    // Reads come after the script's failure would have been told.
    const auto lat = numberOf(m_page.readGlobal(QStringLiteral("now_centerLat")));
    const auto lng = numberOf(m_page.readGlobal(QStringLiteral("now_centerLong")));
    // All four must hold: the page was shown, the centre script did not fail, and both globals
    // were numbers.
    if (!*m_mapShown || !*centreRead || !lat || !lng) {
        m_prompter.inform(QStringLiteral("设置初始位置失败！"));
        return;
    }
    // The only place these settings change here; they are stored as plain decimal text for the
    // next Initialise.
    m_config.init_lat = MapScripts::PlainDecimal(*lat);
    m_config.init_long = MapScripts::PlainDecimal(*lng);
    m_prompter.inform(QStringLiteral("设置初始位置成功！"));
}

QString MapPageBridge::ToggleAnimation(const QString& caption)
{
    // The caption names the action to take: "开启动画" turns the animation on and returns "关闭动画" as
    // the next caption; any other caption turns it off.
    const bool on = caption == AnimationOn;
    run(MapScripts::Animation(on));
    return on ? AnimationOff : AnimationOn;
}

QString MapPageBridge::ToggleBoxZoom(const QString& caption)
{
    const bool on = caption == BoxZoomOn;
    run(MapScripts::BoxZoom(on));
    return on ? BoxZoomOff : BoxZoomOn;
}

void MapPageBridge::MeasureDistance()
{
    run(MapScripts::MeasureDistance);
}

void MapPageBridge::MeasureArea()
{
    run(MapScripts::MeasureArea);
}

void MapPageBridge::OpenPicking()
{
    run(MapScripts::OpenMarker);
}

std::optional<PickedPoint> MapPageBridge::TakePickedPoint()
{
    run(MapScripts::ReadMarker);
    WaitMapPageReady(false);
    // Read only after the page has completed, like the centre in SetInitialPosition.
    const auto existed = numberOf(m_page.readGlobal(QStringLiteral("marker_existed")));
    const auto lat = numberOf(m_page.readGlobal(QStringLiteral("marker_tmp_Lat")));
    const auto lng = numberOf(m_page.readGlobal(QStringLiteral("marker_tmp_Long")));
    if (!existed || !lat || !lng) {
        m_prompter.inform(QStringLiteral("选择位置获取失败！"));
        return std::nullopt;
    }
    // 0 means no point was picked; any other number counts as picked.
    if (*existed == 0) {
        m_prompter.inform(QStringLiteral("抱歉,未获取到选取点，请先选取标注信息点！"));
        return std::nullopt;
    }
    return PickedPoint{*lng, *lat};
}

void MapPageBridge::DropPickedPoint()
{
    run(MapScripts::DropMarker);
}
