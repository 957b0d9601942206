/*
 * Maps ignition and speed to fixed status texts; a fuel cut wins over speeding, and speeding over
 * moving or standing.
 */
#include "fixtexts.h"

namespace FixTexts {

QString state(bool accOn)
{
    return accOn ? QStringLiteral("ACC开 定位") : QStringLiteral("ACC关 定位");
}

QString detail(double speed, bool speeding, bool fuelCut)
{
    if (fuelCut) {
        return QStringLiteral("断油断电");
    }
    if (speeding) {
        return QStringLiteral("超速行驶中");
    }
    return speed > 0 ? QStringLiteral("正常行驶") : QStringLiteral("停车");
}

} // namespace FixTexts
