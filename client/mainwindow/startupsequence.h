#pragma once

#include "vehiclelistload.h"

class ClientCore;

// What the start-up sequence asks of the main window.
class StartUpView : public VehicleListLoadView {
public:
    // Empties the grids the window owns and restores the saved layouts of the live, alarm,
    // history, message and custom point tables.
    virtual void resetTables() = 0;
    // The map and address settings applied to their controls, then the map chosen.
    virtual void initialiseMap() = 0;
    // The command menus and what an administrator or an operator may see and do.
    virtual void applyUserRights(bool administrator) = 0;
    // The last-read pane emptied and the window's periodic timers started.
    virtual void startTimers() = 0;
};

// "初始化": loads the signed-in user's rights, vehicles and customers, connects the link and
// starts supervision, logging each step. Failures are logged and leave the window usable.
class StartUpSequence {
public:
    StartUpSequence(ClientCore& core, StartUpView& view);

    void Run();

private:
    void steps();

    ClientCore& m_core;
    StartUpView& m_view;
};
