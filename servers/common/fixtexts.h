#pragma once

#include <QString>

// The state text (GpsState) and the detail text (UserStatu) of a fix, worded alike by whatever
// makes fixes: the simulated fleet, the JT/T 808 gateway and the seeded track, so that a
// vehicle's history reads the same whoever wrote it.
namespace FixTexts {

// Above this speed in km/h a vehicle is speeding, where no terminal tells.
inline constexpr double SpeedingKmh = 80;

// "ACC开 定位" or "ACC关 定位".
QString state(bool accOn);
// "断油断电", "超速行驶中", "正常行驶" or "停车".
QString detail(double speed, bool speeding, bool fuelCut);

} // namespace FixTexts
