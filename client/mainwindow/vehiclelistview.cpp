/*
 * Grid view of the vehicle list: activating a row follows that row's vehicle on the live monitor,
 * columns are sized and shown by a load's set, and a vehicle can be selected and scrolled to by
 * its record.
 */
#include "vehiclelistview.h"

#include "carinfo.h"
#include "livemonitor.h"
#include "registries.h"
#include "vehiclegrid.h"

#include <QHeaderView>

namespace {

constexpr int NumberColumnWidth = 50;

} // namespace

VehicleListView::VehicleListView(VehicleGridModel& model, Registries& registries, LiveMonitor& monitor, QWidget* parent)
    : GridView(model, parent)
    , m_model(model)
{
    connect(this, &GridView::modelRowActivated, this, [this, &registries, &monitor](int activated) {
        const int selected = firstSelectedModelRow();
        // The vehicle of the row's number as the registry holds it now.
        if (TCarInfo* car = registries.FindCarById(m_model.record(selected >= 0 ? selected : activated).vehicleId)) {
            monitor.FollowVehicle(*car);
        }
    });
}

void VehicleListView::showColumns(const ShowSet& shown)
{
    QHeaderView& header = *horizontalHeader();
    // Column 0 is the number column, fixed width and kept visible whatever the set holds.
    header.resizeSection(0, NumberColumnWidth);
    header.setSectionHidden(0, false);
    for (int field = 0; field < FieldCount; ++field) {
        const int column = VehicleGridModel::columnOfField(field);
        header.resizeSection(column, FieldWidth(field));
        header.setSectionHidden(column, !shown.test(size_t(field)));
    }
}

void VehicleListView::focusVehicle(const TCarInfo& car)
{
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (m_model.vehicleAt(row) == &car) {
            // A negative shown row leaves the selection as it was; the search still ends at the
            // first matching record.
            const int shown = viewRow(row);
            if (shown >= 0) {
                selectRow(shown);
                scrollTo(model()->index(shown, 0));
            }
            return;
        }
    }
}
