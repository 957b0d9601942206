#pragma once

#include <QString>

// Which vehicle the map follows, and how it is told.
class MapBridge {
public:
    virtual ~MapBridge() = default;
    // An empty plate clears the active target.
    virtual void SetActiveVehicle(const QString& plate) = 0;
};
