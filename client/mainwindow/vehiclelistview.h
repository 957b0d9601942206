#pragma once

#include "fieldcatalogue.h"
#include "gridview.h"

class LiveMonitor;
class Registries;
class VehicleGridModel;
struct TCarInfo;

// The vehicle list: after each load its columns are shown by the load's set, "序号" 50 wide and
// every field 100; a double-click follows the vehicle of the first selected row.
class VehicleListView final : public GridView {
    Q_OBJECT

public:
    VehicleListView(VehicleGridModel& model, Registries& registries, LiveMonitor& monitor, QWidget* parent = nullptr);

    // The columns of a fresh load: visible exactly when their field is in the set.
    void showColumns(const ShowSet& shown);
    // Selects and shows the vehicle's row.
    void focusVehicle(const TCarInfo& car);

private:
    VehicleGridModel& m_model;
};
