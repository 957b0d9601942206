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
