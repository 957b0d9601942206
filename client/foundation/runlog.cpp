/*
 * Keeps the run log as a QObject. The member WriteLog turns each message, through append, into a
 * numbered and time-stamped entry, counts the text lines it adds and emits lineAdded; when the
 * count has passed Capacity it first empties the log and emits cleared. One process-wide pointer
 * names the current log, and the free WriteLog calls that log directly on its own thread or queues
 * the call from any other thread.
 */
#include "runlog.h"

#include "clock.h"
#include "datetimetext.h"
#include "prompter.h"
#include "textutil.h"

#include <QPointer>
#include <QThread>

#include <exception>

namespace {

QPointer<RunLog>& currentLog()
{
    // A QPointer turns null by itself once the current log is destroyed, and WriteLog then drops
    // messages.
    static QPointer<RunLog> log;
    return log;
}

qsizetype textLines(const QString& text)
{
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone \r or a lone \n ends a line, and a \r\n pair counts once, so "a\r\nb\rc" gives 3.
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
            ++lines;
        }
    }
    return lines;
}

} // namespace

RunLog::RunLog(const Clock& clock, Prompter& prompter, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_prompter(prompter)
{
}

RunLog* RunLog::current()
{
    return currentLog().data();
}

void RunLog::makeCurrent()
{
    currentLog() = this;
}

void RunLog::WriteLog(const QString& message)
{
    try {
        append(message);
    } catch (const std::exception& error) {
        m_prompter.error(QStringLiteral("日志记录:") + QString::fromLocal8Bit(error.what()));
    }
}

void RunLog::append(const QString& message)
{
    // The entry's number is the line count before it is added, so the first entry reads 0000.
    const qsizetype number = m_lineCount;
    if (m_lineCount > Capacity) {
        m_entries.clear();
        m_lineCount = 0;
        emit cleared();
    }
    const QString line = QStringLiteral("%1 %2 --> %3")
                             .arg(number, 4, 10, QLatin1Char('0'))
                             .arg(DateTimeText::formatDateTime(m_clock.now()), ShownText(message, MaxMessageLength));
    m_entries.append(line);
    m_lineCount += textLines(line);
    emit lineAdded(line);
}

void WriteLog(const QString& message)
{
    RunLog* log = RunLog::current();
    if (log == nullptr) {
        return;
    }
    if (QThread::currentThread() == log->thread()) {
        log->WriteLog(message);
    } else {
        // The lambda holds its own QPointer, so a log destroyed before the queued call runs is
        // skipped.
        QMetaObject::invokeMethod(log, [log = QPointer<RunLog>(log), message] {
            if (log) {
                log->WriteLog(message);
            }
        }, Qt::QueuedConnection);
    }
}
