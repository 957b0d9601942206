#pragma once

#include <QString>

class ActiveVehicleRows;
class MapChannels;
class MapPageBridge;
struct MapState;
struct MonitorFlags;
struct SysConfig;

// A line the map thread took, as the main thread shows it: removals and the active target's
// fixes always, other fixes only while vehicle refresh is on and when they are not stale; lines
// for a page that loads, or for rows that changed since they were queued, are dropped.
class MapDisplayStep {
public:
    MapDisplayStep(const SysConfig& config, const MonitorFlags& flags, MapState& state, MapPageBridge& map,
                   MapChannels& channels, ActiveVehicleRows& rows);

    // Set once the map thread runs.
    bool MapDisplayStarted = false;

    void run(const QString& line, bool remove, bool active);

private:
    void show(const QString& line, bool active);

    const SysConfig& m_config;
    const MonitorFlags& m_flags;
    MapState& m_state;
    MapPageBridge& m_map;
    MapChannels& m_channels;
    ActiveVehicleRows& m_rows;
};
