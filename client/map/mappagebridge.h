#pragma once

#include "mapbridge.h"
#include "mapscripts.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class GeoServices;
class MapPage;
class Prompter;
class PumpWait;
struct MapState;
struct SysConfig;

// A point picked on the map page, in the page's own coordinate system.
struct PickedPoint {
    double lng = 0;
    double lat = 0;
};

// Everything the client says to the main map page: which page is loaded, and every script
// call with its text and the moment it is made. Main thread only; the waits let other events
// run, so a caller may find the window changed when a call returns, and the calls that wait take
// their texts by value.
class MapPageBridge final : public MapBridge {
public:
    // What a page load does beyond the bridge's own work.
    struct Hooks {
        // Asks the server for the map proxy's parameters, which overwrite the configured ones.
        std::function<bool()> fetchProxyParams;
        // The vehicle that replay shows, while replay is on.
        std::function<std::optional<QString>()> replayVehicle;
        // Draws the custom points again.
        std::function<void()> LoadCustomPoints;
        // The map tools are usable on this page or not.
        std::function<void(bool)> enableTools;
    };

    MapPageBridge(SysConfig& config, MapState& state, MapPage& page, PumpWait& wait, GeoServices& geo, Prompter& prompter,
                  QString programDirectory);

    Hooks hooks;

    void LoadMapPage();
    // "地图开关:" turned on: a page that was left without its map (the switch was off while it
    // loaded) is loaded now.
    void MapSwitchedOn();
    void RunMapScript(const QString& text);
    bool WaitMapPageReady(bool stopWhenSwitchOff);
    std::optional<QVariant> readPageGlobal(const QString& name);

    // The correction time (the fix's time of day) when the coordinates were converted, else empty.
    QString ShowVehicleOnMap(MapFix fix, bool correct);
    void SetActiveVehicle(const QString& plate) override;
    void RemoveVehicleFromMap(QString plate);

    void ShowMarker(MapMarker marker);
    void RemoveMarker(QString guid);
    void CenterMarker(QString lng, QString lat, QString guid);
    void ClearMarkers();

    // The page takes the label switch's new state.
    void showLabels(bool labels);
    // "清屏刷新".
    void ClearAndRefresh();
    // "设置地图默认初始位置": the centre of the page's map becomes the initial position; a page
    // without a map has no centre to give.
    void SetInitialPosition();

    // The map tools; the two switches return their button's new caption.
    QString ToggleAnimation(const QString& caption);
    QString ToggleBoxZoom(const QString& caption);
    void MeasureDistance();
    void MeasureArea();

    // The custom point picking of the page.
    void OpenPicking();
    // nullopt with the reason's message shown: nothing picked or the page could not be read.
    std::optional<PickedPoint> TakePickedPoint();
    void DropPickedPoint();

    // Closing: the page stops loading and running.
    void StopPage();

    QString mapType() const;
    bool mapSwitchOn() const;
    bool markersShown() const;

private:
    void applyProxy();
    void waitIfModeSet(bool stopWhenSwitchOff);
    void run(const QString& text, const QString& failureLog = {});
    void run(const std::optional<QString>& text, const QString& failureLog);

    SysConfig& m_config;
    MapState& m_state;
    MapPage& m_page;
    PumpWait& m_wait;
    GeoServices& m_geo;
    Prompter& m_prompter;
    const QString m_programDirectory;
    // Counts page loads: a load whose waits let a newer one start leaves the page to it.
    int m_loads = 0;
    // Whether the page shows a map: loaded whole and initialised without a script failure,
    // which may be told after the load. Each load has a flag of its own.
    std::shared_ptr<bool> m_mapShown = std::make_shared<bool>(false);
};
