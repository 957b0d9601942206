#pragma once

// Flags the live handlers consult before touching anything.
struct MonitorFlags {
    // A vehicle-list reload is running, or the main window is closing (then for good).
    bool ListRefreshing = false;
    // History replay owns the map.
    bool ReplayMode = false;
};
