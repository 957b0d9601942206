#pragma once

#include "fieldcatalogue.h"
#include "recordtablemodel.h"

#include <functional>

struct SysConfig;
struct TCarInfo;
class VehicleRegistry;

// A row of the vehicle list: its vehicle and what the load wrote into it.
struct VehicleGridRow {
    const TCarInfo* car = nullptr;
    // "序号", 1-based registry order at the load.
    int number = 0;
    int vehicleId = 0;
};

// The vehicle list "car_gridTableView1": "序号" and one column per catalogue field, recreated at
// every load. A field outside the load's shown set stays empty until the next load, even when the
// user shows its column; rows of vehicles due for service, inspection or maintenance are drawn
// in the alert colours when their reminder is switched on.
class VehicleGridModel final : public RecordTableModel<VehicleGridRow> {
    Q_OBJECT

public:
    static inline const QString ViewName = QStringLiteral("car_gridTableView1");
    static inline const RowColours AlertColours{QColor(0xFF, 0xE0, 0xB2), QColor(0x8A, 0x1C, 0x00)};

    explicit VehicleGridModel(const SysConfig& config, QObject* parent = nullptr);

    // Recreates the columns and writes a row per vehicle in registry order; progress hears the
    // share done, in percent, each time it grows.
    void BuildVehicleGrid(const VehicleRegistry& vehicles, const ShowSet& shown, const std::function<void(int)>& progress = {});
    // Rewrites the row of that vehicle number (trimmed, first match) from the registry vehicle at
    // that position; nothing when no row has the number.
    void RefreshVehicleRow(const VehicleRegistry& vehicles, const QString& number, qsizetype position);

    // The model column of a catalogue field.
    static int columnOfField(int field) { return field + 1; }
    // -1 for the number column, which is no field.
    static int fieldOfColumn(int column) { return column - 1; }
    // Whether the load wrote the column: "序号", the vehicle number, the plate and the shown fields.
    bool isWritten(int column) const;
    const TCarInfo* vehicleAt(int row) const;

protected:
    std::optional<RowColours> rowColours(int row) const override;

private:
    QList<Column> columnsFor(const ShowSet& shown) const;

    const SysConfig& m_config;
    ShowSet m_shown;
};
