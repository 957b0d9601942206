#pragma once

#include <QString>

// What the main window keeps about the map between calls.
struct MapState {
    // The upper-cased plate the map follows; empty when there is none.
    QString active_cart;
    // Active-target fixes shown since the last SetActiveCar.
    int ActiveFixCount = 0;
    // Set while a page loads: the map display step and the link check keep away.
    bool MAP_WEB_RESET_flag = false;
    // Set while the address page loads: address requests through it wait for the next line.
    bool AD_WEB_RESET_flag = false;
};
