#pragma once

class ClientCore;

// What closing asks of the main window.
class CloseView {
public:
    virtual ~CloseView() = default;
    virtual void saveLayouts() = 0;
};

// A close request: the settings and the grid layouts are saved first (once the client has
// started), then the user is asked; a confirmed close stops live processing for good.
class CloseSequence {
public:
    CloseSequence(ClientCore& core, CloseView& view);

    // True when the window may close.
    bool CloseRequested();

private:
    ClientCore& m_core;
    CloseView& m_view;
};
