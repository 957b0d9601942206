#pragma once

#include "mapscripts.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What a map-display line carries: a fix of a vehicle in the live table, the table row it is in
// and the vehicle's number. Commas and percent signs in the texts are escaped, so no text
// shifts the fields after it.
struct MapDisplayFields {
    QString plate;
    QDateTime gpsTime;
    double longitude = 0;
    double latitude = 0;
    int speed = 0;
    QString status;
    QString detail;
    QString direction;
    int row = 0;
    int vehicleId = 0;
};

// The 13 comma-separated fields, correction requested; the texts go in as they are given.
QString MapDisplayLine(const MapDisplayFields& fields);

// A map-display line read back.
struct MapDisplayFix {
    MapFix fix;
    QDateTime fixTime;
    bool correct = false;
    int row = -1;
    QString vehicleNumber;
};

// nullopt for a line that does not have the 13 fields.
std::optional<MapDisplayFix> ReadMapDisplayLine(const QString& line);
