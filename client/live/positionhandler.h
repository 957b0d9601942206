#pragma once

#include "queueitems.h"

#include <QHash>
#include <QString>

class Clock;
class LiveTableModel;
class MapHandOff;
struct MapState;
class Registries;
struct MonitorFlags;
struct SysConfig;
struct TCarInfo;
struct TGpsData;

// What position reports do: every report updates the vehicle's position record; a monitored
// vehicle's live row is refreshed at most once per refresh interval (the active target on every
// report); lines for the map and the address steps are handed on by the same rule.
class PositionHandler {
public:
    PositionHandler(Registries& registries, LiveTableModel& liveTable, const SysConfig& config, const MonitorFlags& flags,
                    const Clock& clock, MapHandOff& map, const MapState& mapState);

    // Refresh times per vehicle id.
    QHash<int, TAC_LT_index> activecar_lastgpstime_index;

    void OnRecvGps(const QString& target, const TGpsData& gpsData);
    bool IsActiveTarget(const TCarInfo& car) const;

private:
    void process(const QString& target, const TGpsData& gpsData);
    void refreshRow(int row, const TCarInfo& car);
    QString mapDisplayLine(int row, const TCarInfo& car) const;

    Registries& m_registries;
    LiveTableModel& m_liveTable;
    const SysConfig& m_config;
    const MonitorFlags& m_flags;
    const Clock& m_clock;
    MapHandOff& m_map;
    const MapState& m_mapState;
};
