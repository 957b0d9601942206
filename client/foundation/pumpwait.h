#pragma once

#include <functional>

// Waits that keep the program alive: timers, repaints and link events run while the caller
// waits.
class PumpWait {
public:
    virtual ~PumpWait() = default;

    // Lets events run until the condition holds or timeoutMs has passed; whether it holds.
    virtual bool waitUntil(const std::function<bool()>& condition, int timeoutMs) = 0;
    // Lets the events that are pending run, then returns.
    virtual void pump() = 0;

    void wait(int milliseconds)
    {
        waitUntil([] { return false; }, milliseconds);
    }

    // Runs work on a thread of its own and lets events run here until it is done, so that a long
    // piece of work keeps the window alive; rethrows what the work threw.
    void waitAside(const std::function<void()>& work);
};

// The program's own event loop does the waiting.
class EventLoopWait final : public PumpWait {
public:
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) override;
    void pump() override;
};
