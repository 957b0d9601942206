/*
 * An editable plate combo box. Enter searches the vehicle registry by part of a plate and lists
 * the matching plates in upper case, each carrying its vehicle id. Choosing an item follows that
 * vehicle.
 */
#include "platebox.h"

#include "carinfo.h"
#include "livemonitor.h"
#include "registries.h"

#include <QLineEdit>

PlateBox::PlateBox(LiveMonitor& monitor, Registries& registries, QWidget* parent)
    : QComboBox(parent)
    , m_monitor(monitor)
    , m_registries(registries)
{
    setObjectName(QStringLiteral("dxBar_active_carlist"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumWidth(160);
    connect(lineEdit(), &QLineEdit::returnPressed, this, &PlateBox::search);
    connect(this, &QComboBox::activated, this, &PlateBox::follow);
}

void PlateBox::search()
{
    const QList<TCarInfo*> matches = m_registries.vehicles.FindCarsByPlatePart(currentText());
    // Signals are blocked while the list is rebuilt, so clear and setCurrentIndex emit no change
    // signals.
    const QSignalBlocker quiet(this);
    clear();
    for (const TCarInfo* car : matches) {
        addItem(car->plate.toUpper(), car->vehicleId);
    }
    if (matches.size() == 1) {
        setCurrentIndex(0);
        m_monitor.FollowVehicle(*matches.first());
        return;
    }
    setCurrentIndex(-1);
    // With zero or several matches, the edit text shows the match count instead of a plate. The
    // popup opens only when there is something to choose.
    setEditText(PlateMatchCountText(matches.size()));
    if (!matches.isEmpty()) {
        showPopup();
    }
}

void PlateBox::follow(int index)
{
    // An id that is not in the registry does nothing.
    if (TCarInfo* car = m_registries.FindCarById(itemData(index).toInt())) {
        setEditText(car->plate.toUpper());
        m_monitor.followFromList(*car);
    }
}
