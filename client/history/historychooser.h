#pragma once

#include <QList>
#include <QString>

class VehicleRegistry;

// The vehicles whose plate holds the typed text, for the history chooser.
namespace HistoryChooser {

struct Match {
    QString plate;
    int vehicleNumber = 0;
};

QList<Match> Search(const VehicleRegistry& vehicles, const QString& text);

} // namespace HistoryChooser
