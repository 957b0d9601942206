#pragma once

#include <QFile>
#include <QString>

class Clock;

// The run's .log beside its result: a line per step with its time, written as it happens, so
// that a run that was ended leaves its trail. Never holds the session token.
class HistoryLog {
public:
    HistoryLog(const QString& path, const Clock& clock);

    void write(const QString& line);

private:
    QFile m_file;
    const Clock& m_clock;
};
