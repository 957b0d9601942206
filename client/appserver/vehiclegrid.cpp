/*
 * Feeds the vehicle list model from the registry: each row points at its TCarInfo, and each column
 * uses a getter from a table indexed by catalogue field. BuildVehicleGrid stores the shown set,
 * which columnsFor, isWritten and rowColours all read, and rebuilds columns and rows together. The
 * constructor starts with an empty set, so before the first build only "序号", the vehicle number
 * and the plate are written. Rows hold registry pointers, so RefreshVehicleRow swaps a pointer,
 * and rowColours reads the reminder switches from the referenced configuration on every call.
 */
#include "vehiclegrid.h"

#include "carinfo.h"
#include "sysconfig.h"
#include "textutil.h"
#include "vehicleregistry.h"

#include <array>

namespace {

using FieldValue = QVariant (*)(const VehicleGridRow&);

// The vehicle's value of each catalogue field.
const std::array<FieldValue, FieldCount> FieldValues = {
    [](const VehicleGridRow& row) { return QVariant(row.vehicleId); },
    [](const VehicleGridRow& row) { return QVariant(row.car->plate); },
    [](const VehicleGridRow& row) { return QVariant(row.car->vehicleName); },
    [](const VehicleGridRow& row) { return QVariant(row.car->vehicleType); },
    [](const VehicleGridRow& row) { return QVariant(row.car->vehicleColour); },
    [](const VehicleGridRow& row) { return QVariant(row.car->vehicleUse); },
    [](const VehicleGridRow& row) { return QVariant(row.car->ownerName); },
    [](const VehicleGridRow& row) { return QVariant(row.car->ownerPhone); },
    [](const VehicleGridRow& row) { return QVariant(row.car->queryPassword); },
    [](const VehicleGridRow& row) { return QVariant(row.car->ownerAddress); },
    [](const VehicleGridRow& row) { return QVariant(row.car->ownerMessage); },
    [](const VehicleGridRow& row) { return QVariant(row.car->driver); },
    [](const VehicleGridRow& row) { return QVariant(row.car->drivingLicenceNumber); },
    [](const VehicleGridRow& row) { return QVariant(row.car->engineNumber); },
    [](const VehicleGridRow& row) { return QVariant(row.car->contractNumber); },
    [](const VehicleGridRow& row) { return QVariant(row.car->customGroupId); },
    [](const VehicleGridRow& row) { return QVariant(row.car->terminalNumber); },
    [](const VehicleGridRow& row) { return QVariant(row.car->terminalTypeName); },
    [](const VehicleGridRow& row) { return QVariant(row.car->simNumber); },
    [](const VehicleGridRow& row) { return QVariant(row.car->serviceStartText); },
    [](const VehicleGridRow& row) { return QVariant(row.car->serviceEndText); },
    [](const VehicleGridRow& row) { return QVariant(row.car->inspectionTimeText); },
    [](const VehicleGridRow& row) { return QVariant(row.car->maintenanceTimeText); },
    [](const VehicleGridRow& row) { return QVariant(row.car->maintenanceMileage); },
    [](const VehicleGridRow& row) { return QVariant(row.car->currentMileage); },
    [](const VehicleGridRow& row) { return QVariant(row.car->serviceExpiryFlag == 1); },
    [](const VehicleGridRow& row) { return QVariant(row.car->inspectionDueFlag == 1); },
    [](const VehicleGridRow& row) { return QVariant(row.car->maintenanceDueFlag == 1); },
    [](const VehicleGridRow& row) { return QVariant(row.car->maintenanceMileageFlag == 1); },
    [](const VehicleGridRow& row) { return QVariant(row.car->groupName); },
    [](const VehicleGridRow& row) { return QVariant(row.car->groupLevel1); },
    [](const VehicleGridRow& row) { return QVariant(row.car->groupLevel2); },
    [](const VehicleGridRow& row) { return QVariant(row.car->groupLevel3); },
};

// The vehicle number and the plate are written whatever the shown set.
bool alwaysWritten(int field)
{
    return field == 0 || field == 1;
}

// The Boolean fields and the reminder switch that makes each one draw its row in alert colours.
struct Alert {
    int field;
    int SysConfig::*flag;
};
// Fields 25 to 28 are the four Boolean getters in FieldValues, each true only when the car's flag
// equals 1.
constexpr std::array<Alert, 4> Alerts = {{
    {25, &SysConfig::FWDQ_days_flag},
    {26, &SysConfig::NJ_days_flag},
    {27, &SysConfig::WH_days_flag},
    {28, &SysConfig::BYLC_flag},
}};

} // namespace

VehicleGridModel::VehicleGridModel(const SysConfig& config, QObject* parent)
    : RecordTableModel(ViewName, columnsFor(ShowSet()), {}, parent)
    , m_config(config)
{
}

QList<VehicleGridModel::Column> VehicleGridModel::columnsFor(const ShowSet& shown) const
{
    QList<Column> columns;
    columns.reserve(FieldCount + 1);
    // Model column 0 is the load order, not a field; field f then lands in model column f + 1
    // under the name "Column" + (f + 2), so field 0 is "Column2" in column 1.
    columns.append(Column({u"Column1"_qs, u"序号"_qs, u"00000"_qs}, [](const VehicleGridRow& row) { return QVariant(row.number); }));
    for (int field = 0; field < FieldCount; ++field) {
        GridColumn head{u"Column"_qs + QString::number(field + 2), FieldCaption(field)};
        if (alwaysWritten(field) || shown.test(size_t(field))) {
            columns.append(Column(std::move(head), FieldValues[size_t(field)]));
        } else {
            // A hidden field keeps its column and caption, so column positions do not depend on
            // the shown set; only its cells are null.
            columns.append(Column(std::move(head), [](const VehicleGridRow&) { return QVariant(); }));
        }
    }
    return columns;
}

void VehicleGridModel::BuildVehicleGrid(const VehicleRegistry& vehicles, const ShowSet& shown, const std::function<void(int)>& progress)
{
    QList<VehicleGridRow> rows;
    rows.reserve(vehicles.size());
    int reported = -1;
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        const TCarInfo* car = vehicles.at(i);
        rows.append({car, int(i) + 1, car->vehicleId});
        // Integer percent of rows done. With 3 vehicles it reports 33, 66 and 100. With 250
        // vehicles the first two rows both give 0, so only one call is made for them. An empty
        // registry runs no iteration, so nothing is divided and progress is not called.
        const int percent = int((i + 1) * 100 / vehicles.size());
        if (progress && percent != reported) {
            reported = percent;
            progress(percent);
        }
    }
    m_shown = shown;
    // The set is stored together with the new columns, so later isWritten and rowColours calls
    // agree with what the columns wrote.
    reset(columnsFor(shown), std::move(rows));
}

void VehicleGridModel::RefreshVehicleRow(const VehicleRegistry& vehicles, const QString& number, qsizetype position)
{
    if (position < 0 || position >= vehicles.size()) {
        return;
    }
    const QString key = TrimText(number);
    for (int row = 0; row < rowCount(); ++row) {
        // The key is compared with the row's vehicleId in decimal text; the row's number and
        // vehicleId keep their load values and only the car pointer is replaced.
        if (QString::number(record(row).vehicleId) == key) {
            const TCarInfo* car = vehicles.at(position);
            change(row, [car](VehicleGridRow& written) { written.car = car; });
            return;
        }
    }
}

bool VehicleGridModel::isWritten(int column) const
{
    const int field = column - 1;
    // Example: column 0 is "序号". Column 1 is field 0 and is always written. Column 3 is field 2
    // and is written only when bit 2 of the last build's shown set is on. A column past the last
    // field is false.
    return column == 0 || alwaysWritten(field) || (field >= 0 && field < FieldCount && m_shown.test(size_t(field)));
}

const TCarInfo* VehicleGridModel::vehicleAt(int row) const
{
    return row >= 0 && row < rowCount() ? record(row).car : nullptr;
}

std::optional<RowColours> VehicleGridModel::rowColours(int row) const
{
    for (const Alert& alert : Alerts) {
        // The first matching alert wins. A flag counts only when its reminder switch is exactly 1
        // and its column was written, so a due vehicle whose field is hidden keeps normal colours.
        if (m_config.*alert.flag == 1 && isWritten(columnOfField(alert.field)) && FieldValues[size_t(alert.field)](record(row)).toBool()) {
            return AlertColours;
        }
    }
    return std::nullopt;
}
