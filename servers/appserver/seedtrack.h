#pragma once

#include <QDateTime>

class Storage;

// Stores the track of the demo fleet's vehicles 1 to vehicles over the given days up to now,
// with each vehicle's daily and current last position. Vehicles drive trips between stops on a
// working day and are offline at night, some for days; the state and detail texts agree with
// the speed and the odometer grows by the distance between fixes. The vehicles the demo follows
// (1 to 10) run around the clock and report every minute while they drive on the last days.
void SeedTrack(Storage& storage, int vehicles, int days, const QDateTime& now);
