#pragma once

#include <QDateTime>

class Clock;
class Prompter;
struct SysConfig;

// Gives memory back to the system: on request after a question, and by itself once the
// configured minutes have passed since the last trim (checked every 10 s).
class MemoryTrimmer {
public:
    static constexpr int CheckIntervalMs = 10000;

    MemoryTrimmer(const SysConfig& config, const Clock& clock, Prompter& prompter);

    void start();
    // "清理内存".
    void trimOnRequest();
    // The timer's tick.
    void trimWhenDue();

private:
    const SysConfig& m_config;
    const Clock& m_clock;
    Prompter& m_prompter;
    QDateTime m_lastTrim;
    bool m_manualRunning = false;
};
