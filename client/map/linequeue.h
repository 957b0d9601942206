/*
 * A mutex-guarded deque of lines that can be taken from either end. takeOldest gives
 * first-in-first-out order, and takeNewest gives the freshest line while older ones stay queued.
 * Each method holds the lock only for its own call, so a size() followed by a take may see a
 * different count when another thread appends or takes in between.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <deque>
#include <optional>

// A queue of map-display lines shared between threads; each call locks it once.
class LineQueue {
public:
    void append(QString line)
    {
        const QMutexLocker lock(&m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::optional<QString> takeOldest()
    {
        const QMutexLocker lock(&m_mutex);
        if (m_lines.empty()) {
            return std::nullopt;
        }
        QString line = std::move(m_lines.front());
        m_lines.pop_front();
        return line;
    }
    std::optional<QString> takeNewest()
    {
        const QMutexLocker lock(&m_mutex);
        if (m_lines.empty()) {
            return std::nullopt;
        }
        QString line = std::move(m_lines.back());
        m_lines.pop_back();
        return line;
    }
    qsizetype size() const
    {
        const QMutexLocker lock(&m_mutex);
        return qsizetype(m_lines.size());
    }
    void clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    mutable QMutex m_mutex;
    std::deque<QString> m_lines;
};
