#pragma once

#include <QList>
#include <QString>

#include <functional>

class LinkSender;
class LiveTableModel;
class MapBridge;
class Registries;
struct TCarInfo;

// Taking vehicles into view: following one (detail, live row, active target, a position
// request), the live table's commands and the plate box.
class LiveMonitor {
public:
    LiveMonitor(Registries& registries, LiveTableModel& liveTable, LinkSender& link, MapBridge& map);

    // The vehicle list and the detail panel, where there are.
    std::function<void(const TCarInfo&)> ShowVehicleDetail;
    std::function<void(const TCarInfo&)> focusInVehicleList;
    std::function<void()> showVehicleListPanel;

    void FollowVehicle(TCarInfo& car);
    // Double-click on a live row.
    void followLiveRow(int row);
    // "设为活动目标" on a live row.
    void setActiveLiveRow(int row);
    // "撤消活动目标".
    void clearActiveTarget();
    // "停止监控车辆": each vehicle's terminal told to stop reporting, its monitoring ended, its
    // marker taken off the map, its row deleted.
    void StopMonitoring(const QList<int>& rows);

    // Takes a plate's marker off the map.
    std::function<void(const QString& plate)> removeFromMap;

    // A vehicle chosen in a list (the plate box's, the alarm table): focused in the vehicle list
    // first, its panel shown at the end.
    void followFromList(TCarInfo& car);

private:
    TCarInfo* vehicleOfRow(int row) const;
    void follow(TCarInfo& car, bool rewriteRow);
    void followWithListFocus(TCarInfo& car, bool rewriteRow);

    Registries& m_registries;
    LiveTableModel& m_liveTable;
    LinkSender& m_link;
    MapBridge& m_map;
};
