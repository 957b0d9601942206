#pragma once

#include "maphandoff.h"

class MapPageBridge;
struct MapState;
struct SysConfig;

// Shows each map-display line as it is handed on, on the calling (main) thread; lines for the
// address steps have no taker yet.
class ImmediateMapDisplay final : public MapHandOff {
public:
    ImmediateMapDisplay(MapPageBridge& map, MapState& state, const SysConfig& config);

    void queueActive(const QString& line) override;
    void queueMap(const QString& line) override;
    void queueAddress(const QString&) override {}

private:
    void show(const QString& line, bool active);

    MapPageBridge& m_map;
    MapState& m_state;
    const SysConfig& m_config;
    bool m_showing = false;
};
