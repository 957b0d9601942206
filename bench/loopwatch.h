#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest time between two turns of the event loop while it watches, seen by a 1 ms timer.
class LoopWatch {
public:
    LoopWatch()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = qMax(m_longest, m_sinceLast.restart()); });
    }

    void start()
    {
        m_longest = 0;
        m_sinceLast.start();
        m_timer.start();
    }

    qint64 stop()
    {
        m_timer.stop();
        return qMax(m_longest, m_sinceLast.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};
