/*
 * Moves the vehicle list settings between the configuration and the dialog form through two
 * member-pointer tables that pair each form field with its configuration value, so FromConfig and
 * takeOver walk the same pairs in the same order.
 */
#include "vehiclelistsettings.h"

#include "sysconfig.h"
#include "textutil.h"

namespace {

using F = VehicleListForm;

struct DayField {
    QString F::*text;
    int SysConfig::*days;
};

const DayField Days[] = {
    {&F::inspectionDays, &SysConfig::NJ_days},
    {&F::serviceDays, &SysConfig::WH_days},
    {&F::contractDays, &SysConfig::FWDQ_days},
};

struct FlagField {
    bool F::*on;
    int SysConfig::*flag;
};

const FlagField Flags[] = {
    {&F::inspectionOn, &SysConfig::NJ_days_flag},
    {&F::serviceOn, &SysConfig::WH_days_flag},
    {&F::contractOn, &SysConfig::FWDQ_days_flag},
    {&F::mileageOn, &SysConfig::BYLC_flag},
};

// False at the first day field that is no integer.
bool takeOver(const VehicleListForm& form, SysConfig& config)
{
    config.ShowCarInfoType = form.columns;
    for (const DayField& field : Days) {
        const std::optional<int> days = ParseInteger(TrimText(form.*field.text));
        // Example: with serviceDays "abc", the columns and NJ_days are already written, while
        // WH_days, FWDQ_days and every flag keep their old values.
        if (!days) {
            return false;
        }
        config.*field.days = *days;
    }
    for (const FlagField& field : Flags) {
        // Flags are stored as 1 or 0, and FromConfig reads only 1 as on.
        config.*field.flag = form.*field.on ? 1 : 0;
    }
    return true;
}

} // namespace

namespace VehicleListSettings {

VehicleListForm FromConfig(const SysConfig& config)
{
    VehicleListForm form;
    form.columns = config.ShowCarInfoType;
    for (const DayField& field : Days) {
        form.*field.text = QString::number(config.*field.days);
    }
    for (const FlagField& field : Flags) {
        form.*field.on = config.*field.flag == 1;
    }
    return form;
}

bool Apply(const VehicleListForm& form, SysConfig& config, const QString& path)
{
    takeOver(form, config);
    return SaveConfig(config, path);
}

} // namespace VehicleListSettings
