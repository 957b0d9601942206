/*
 * Finds the vehicles whose plate contains the typed text, ignoring case and surrounding spaces;
 * empty text matches every vehicle, in the registry's order.
 */
#include "historychooser.h"

#include "carinfo.h"
#include "textutil.h"
#include "vehicleregistry.h"

namespace HistoryChooser {

QList<Match> Search(const VehicleRegistry& vehicles, const QString& text)
{
    const QString wanted = TrimText(text).toUpper();
    QList<Match> matches;
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        const TCarInfo& car = *vehicles.at(i);
        const QString plate = TrimText(car.plate).toUpper();
        if (plate.contains(wanted)) {
            matches.append({plate, car.vehicleId});
        }
    }
    return matches;
}

} // namespace HistoryChooser
