#pragma once

#include "maphandoff.h"
#include "positionhandler.h"

// Until a map is shown: the active target is only recorded, and map-display lines have no
// taker, so none is kept.
class NoMap final : public MapHandOff, public MapBridge {
public:
    explicit NoMap(PositionHandler& positions)
        : m_positions(positions)
    {
    }

    void SetActiveVehicle(const QString& plate) override { m_positions.active_cart = plate; }
    void queueActive(const QString&) override {}
    void queueMap(const QString&) override {}
    void queueAddress(const QString&) override {}

private:
    PositionHandler& m_positions;
};
