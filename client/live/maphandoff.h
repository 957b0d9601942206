#pragma once

#include <QString>

// Where position processing leaves map-display lines for the map and address steps.
class MapHandOff {
public:
    virtual ~MapHandOff() = default;
    // The active target's line goes to both active channels.
    virtual void queueActive(const QString& line) = 0;
    virtual void queueMap(const QString& line) = 0;
    virtual void queueAddress(const QString& line) = 0;
};

// Which vehicle the map follows, and how it is told.
class MapBridge {
public:
    virtual ~MapBridge() = default;
    // An empty plate clears the active target.
    virtual void SetActiveVehicle(const QString& plate) = 0;
};
