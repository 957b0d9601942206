/*
 * Checks EventLoopWait::waitAside. It runs a callable on another thread while the calling thread
 * keeps processing events, and it rethrows whatever the callable throws.
 */
#include "pumpwait.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

TEST(PumpWait, WorkAsideRunsOnAThreadOfItsOwnWhileEventsRunHere)
{
    EventLoopWait wait;
    std::atomic<int> ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    QThread* worker = nullptr;
    wait.waitAside([&] {
        worker = QThread::currentThread();
        // The work ends only once the events here have run a few times.
        while (ticks < 3) {
            // If events were not running on the waiting thread, ticks would never reach 3 and this
            // loop would never end.
            QThread::msleep(1);
        }
    });
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_GE(ticks, 3);
}

TEST(PumpWait, WorkAsideHandsItsFailureBack)
{
    EventLoopWait wait;
    EXPECT_THROW(wait.waitAside([] { throw std::runtime_error("bad answer"); }), std::runtime_error);
}

} // namespace
