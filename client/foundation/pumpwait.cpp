#include "pumpwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace {

// A condition that no event announces is still seen this often.
constexpr int PollMs = 20;

} // namespace

bool EventLoopWait::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    QTimer poll;
    poll.start(PollMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void EventLoopWait::pump()
{
    QCoreApplication::processEvents();
}
