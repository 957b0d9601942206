#pragma once

#include <QStringList>

// The choices of the provincial DB44 standard that the vehicle detail panel offers. Their
// texts are stored as they stand (vehicle type, plate type) or by position (vehicle use,
// plate colour), so neither the spelling nor the order may change.
namespace Db44 {

// "code=name" by the national vehicle classification, then an empty entry. The codes keep the
// letter l where the stored data have it.
const QStringList& VehicleTypes();
const QStringList& VehicleUses();
const QStringList& PlateColours();
// Three entries hold a blank inside, as the stored data do.
const QStringList& PlateTypes();

} // namespace Db44
