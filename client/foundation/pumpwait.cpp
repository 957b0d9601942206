/*
 * EventLoopWait waits by running the Qt event loop. waitAside builds on it: a worker thread runs
 * the work, sets a flag and posts an empty call to wake the loop, which then rechecks the flag.
 */
#include "pumpwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace {

// A condition that no event announces is still seen this often.
constexpr int PollMs = 20;

} // namespace

bool EventLoopWait::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // A negative timeout counts as 0, so the deadline has already expired and the condition is
    // checked once more.
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    QTimer poll;
    // The running timer delivers an event every PollMs, so WaitForMoreEvents returns at least that
    // often to recheck.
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

void PumpWait::waitAside(const std::function<void()>& work)
{
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    QObject waker;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        // Wakes a wait that sleeps until the next event.
        QMetaObject::invokeMethod(&waker, [] {}, Qt::QueuedConnection);
    });
    // Repeats 60-second waits until the work finishes, with no overall limit.
    while (!waitUntil([&done] { return done.load(); }, 60000)) {
    }
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}
