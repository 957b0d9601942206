#pragma once

#include <QString>

class ActiveVehicleRows;
class GeoServices;
class MapChannels;
struct MapState;
struct MonitorFlags;
struct SysConfig;

// A line the address thread took, as the main thread resolves it: the active target's always,
// others only while live addresses are on and when they are not stale; the address goes into the
// row's "位置" cell as "[time]:address".
class AddressStep {
public:
    AddressStep(const SysConfig& config, const MonitorFlags& flags, const MapState& state, GeoServices& geo,
                MapChannels& channels, ActiveVehicleRows& rows);

    // Set once the address thread runs.
    bool AddressStarted = false;

    void run(const QString& line, bool priority);

private:
    void resolve(const QString& line, bool priority);

    const SysConfig& m_config;
    const MonitorFlags& m_flags;
    const MapState& m_state;
    GeoServices& m_geo;
    MapChannels& m_channels;
    ActiveVehicleRows& m_rows;
};

// The address for a fix: "[HH:mm:ss]:" and the address, or empty when none was found.
QString AddressForFix(GeoServices& geo, const QString& lng, const QString& lat, const QString& time);
