#pragma once

#include "vehiclelistload.h"

#include <functional>

class ClientCore;

// What the reload of the vehicle list asks of the main window.
class VehicleListReloadView : public VehicleListLoadView {
public:
    // The button "刷新车辆资料", disabled while a reload runs.
    virtual bool reloadEnabled() const = 0;
    virtual void setReloadEnabled(bool enabled) = 0;
    // The first vehicle in the detail panel and its row focused; with no vehicles, the panel's
    // vehicle number emptied.
    virtual void showFirstVehicle() = 0;
    // The reload failed and the vehicles shown before stay.
    virtual void tellReloadFailed() = 0;
};

// "刷新车辆资料": loads the vehicles and customers anew while the live table keeps its rows, then
// ties those rows to the new vehicle records. The live handlers stand still meanwhile.
class VehicleListReload {
public:
    VehicleListReload(ClientCore& core, VehicleListReloadView& view);

    // Empties the alarm buffers of the vehicles about to be reloaded.
    std::function<void()> emptyAlarmBuffers;

    void Run();

private:
    void steps();

    ClientCore& m_core;
    VehicleListReloadView& m_view;
};
