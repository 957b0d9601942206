#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>

class Clock;

// The query's status lines "hh:mm:ss:zzz --> text [n]毫秒", each with the milliseconds since the
// line before it; the newest is the one shown.
class HistoryStatusLog final : public QObject {
    Q_OBJECT

public:
    explicit HistoryStatusLog(const Clock& clock, QObject* parent = nullptr);

    void write(const QString& text);
    void clear();
    const QStringList& lines() const { return m_lines; }
    // From the first line to the last.
    qint64 spanMs() const;

signals:
    void changed();

private:
    const Clock& m_clock;
    QStringList m_lines;
    QList<QDateTime> m_times;
};
