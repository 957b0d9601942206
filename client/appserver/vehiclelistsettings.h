#pragma once

#include "fieldcatalogue.h"

#include <QString>

struct SysConfig;

// Everything the vehicle list settings dialog shows, as the user left it.
struct VehicleListForm {
    ShowSet columns;
    QString inspectionDays;
    QString serviceDays;
    QString contractDays;
    bool inspectionOn = false;
    bool serviceOn = false;
    bool contractOn = false;
    bool mileageOn = false;
};

// The rules of the vehicle list settings dialog, apart from its controls.
namespace VehicleListSettings {

VehicleListForm FromConfig(const SysConfig& config);

// Takes the form into memory and saves the whole configuration. A day field that is no integer
// ends the taking-over there without a word; the configuration is saved all the same.
// False when the file cannot be written.
bool Apply(const VehicleListForm& form, SysConfig& config, const QString& path);

} // namespace VehicleListSettings
