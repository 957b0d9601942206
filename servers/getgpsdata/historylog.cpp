/*
 * Writes timestamped UTF-8 lines to the run's log, which is emptied when opened, and flushes each
 * line at once.
 */
#include "historylog.h"

#include "clock.h"
#include "datetimetext.h"

HistoryLog::HistoryLog(const QString& path, const Clock& clock)
    : m_file(path)
    , m_clock(clock)
{
    m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void HistoryLog::write(const QString& line)
{
    m_file.write((DateTimeText::formatDateTime(m_clock.now()) + u' ' + line + u'\n').toUtf8());
    m_file.flush();
}
