/*
 * Keeps the query's status lines and their times side by side, so each new line can carry the
 * milliseconds since the previous one and spanMs can give the whole run.
 */
#include "historystatuslog.h"

#include "clock.h"

HistoryStatusLog::HistoryStatusLog(const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
}

void HistoryStatusLog::write(const QString& text)
{
    const QDateTime now = m_clock.now();
    QString line = now.toString(QStringLiteral("HH:mm:ss:zzz")) + u" --> "_qs + text;
    // The first line after a clear has no earlier time, so it carries no interval.
    if (!m_times.isEmpty()) {
        line += u" ["_qs + QString::number(m_times.last().msecsTo(now)) + u"]毫秒"_qs;
    }
    m_lines << line;
    m_times << now;
    emit changed();
}

void HistoryStatusLog::clear()
{
    m_lines.clear();
    m_times.clear();
    emit changed();
}

qint64 HistoryStatusLog::spanMs() const
{
    return m_times.isEmpty() ? 0 : m_times.first().msecsTo(m_times.last());
}
