#pragma once

#include <QString>

class ClientCore;

// What loading the vehicle list asks of the main window.
class VehicleListLoadView {
public:
    virtual ~VehicleListLoadView() = default;
    virtual void showProgress(bool visible) = 0;
    virtual void setProgress(int percent) = 0;
    // The vehicle list built from the registries, with its saved layout.
    virtual void buildVehicleList() = 0;
};

// The vehicle count, the vehicles and their customers into the registries, each step logged with
// the caller's prefix as it starts and ends; false when the application server failed one.
bool LoadVehicleData(ClientCore& core, VehicleListLoadView& view, const QString& logPrefix);
// The vehicle list built from the registries, logged the same way.
void ShowVehicleList(VehicleListLoadView& view, const QString& logPrefix);
