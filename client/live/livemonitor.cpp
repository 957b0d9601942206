/*
 * Follows vehicles and ends their monitoring. Following runs the optional list and detail
 * callbacks, adds or refreshes the vehicle's live row, makes its plate the map's active vehicle
 * and sends its terminal "0,0". Stopping sends "67,0" and deletes rows. Each callback is checked
 * before it is called, so any of them may stay unset.
 */
#include "livemonitor.h"

#include "carinfo.h"
#include "linksender.h"
#include "livetablemodel.h"
#include "mapbridge.h"
#include "registries.h"
#include "textutil.h"

#include <algorithm>
#include <functional>

LiveMonitor::LiveMonitor(Registries& registries, LiveTableModel& liveTable, LinkSender& link, MapBridge& map)
    : m_registries(registries)
    , m_liveTable(liveTable)
    , m_link(link)
    , m_map(map)
{
}

void LiveMonitor::FollowVehicle(TCarInfo& car)
{
    follow(car, false);
}

void LiveMonitor::follow(TCarInfo& car, bool rewriteRow)
{
    if (ShowVehicleDetail) {
        ShowVehicleDetail(car);
    }
    const int row = m_liveTable.AddToLiveTable(car);
    // AddToLiveTable has already written the record columns; the rewrite also renumbers the serial
    // to row+1.
    if (rewriteRow) {
        m_liveTable.writeStaticColumns(row, car);
    }
    m_map.SetActiveVehicle(car.plate);
    m_link.SendData(LinkKinds::TerminalCommand, car.terminalNumber, QStringLiteral("0,0"));
}

TCarInfo* LiveMonitor::vehicleOfRow(int row) const
{
    // Rows out of range, or whose vehicle the registry no longer has, give nullptr, so those
    // actions do nothing.
    if (row < 0 || row >= m_liveTable.rowCount()) {
        return nullptr;
    }
    return m_registries.FindCarById(m_liveTable.record(row).vehicleId);
}

void LiveMonitor::followLiveRow(int row)
{
    TCarInfo* car = vehicleOfRow(row);
    if (car == nullptr) {
        return;
    }
    followWithListFocus(*car, true);
}

void LiveMonitor::setActiveLiveRow(int row)
{
    if (TCarInfo* car = vehicleOfRow(row)) {
        FollowVehicle(*car);
    }
}

void LiveMonitor::clearActiveTarget()
{
    m_map.SetActiveVehicle(QString());
}

void LiveMonitor::StopMonitoring(const QList<int>& rows)
{
    QList<int> stopped;
    for (const int row : rows) {
        if (row < 0 || row >= m_liveTable.rowCount()) {
            continue;
        }
        // A row outlives its vehicle when a reload drops it from the registry; it still goes,
        // with what the row knows of it.
        const LiveRow& live = m_liveTable.record(row);
        TCarInfo* car = m_registries.FindCarById(live.vehicleId);
        m_link.SendData(LinkKinds::TerminalCommand, car != nullptr ? car->terminalNumber : live.terminalNumber, QStringLiteral("67,0"));
        if (car != nullptr) {
            car->monitoringState = MonitoringState::NotMonitored;
        }
        if (removeFromMap) {
            removeFromMap(TrimText(car != nullptr ? car->plate : live.plate).toUpper());
        }
        stopped.append(row);
    }
    // Deleting from the highest row down keeps the indexes still to be deleted valid. For rows 2
    // and 5, row 5 goes first; deleting 2 first would shift 5 to 4.
    std::sort(stopped.begin(), stopped.end(), std::greater<>());
    for (const int row : std::as_const(stopped)) {
        m_liveTable.remove(row);
    }
}

void LiveMonitor::followFromList(TCarInfo& car)
{
    followWithListFocus(car, false);
}

void LiveMonitor::followWithListFocus(TCarInfo& car, bool rewriteRow)
{
    // The order is list focus, then follow, then the list panel.
    if (focusInVehicleList) {
        focusInVehicleList(car);
    }
    follow(car, rewriteRow);
    if (showVehicleListPanel) {
        showVehicleListPanel();
    }
}
