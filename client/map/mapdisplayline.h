#pragma once

#include "mapscripts.h"

#include <QString>

#include <optional>

// A map-display line read back: the fix as the map page takes it and whether its coordinates
// are to be corrected.
struct MapDisplayFix {
    MapFix fix;
    bool correct = false;
};

// nullopt for a line of fewer than 13 fields. A status or detail text holding commas still
// reads: the fields after them are counted from the end.
std::optional<MapDisplayFix> ReadMapDisplayLine(const QString& line);
