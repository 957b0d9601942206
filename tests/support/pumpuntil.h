#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

// Lets events run until the condition holds or the deadline passes; whether it holds.
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
