#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Clock;
class Prompter;

// The run log of the main window: numbered, time-stamped lines kept in memory, emptied when
// it grows past its capacity. A view shows it by following the two signals.
class RunLog final : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype Capacity = 1000;
    // Longer messages are cut; whatever a peer sent may end up in one.
    static constexpr qsizetype MaxMessageLength = 2000;

    RunLog(const Clock& clock, Prompter& prompter, QObject* parent = nullptr);

    void WriteLog(const QString& message);

    // Text lines as a multi-line control shows them: a message with line breaks counts as
    // several.
    qsizetype lineCount() const { return m_lineCount; }
    const QStringList& entries() const { return m_entries; }

    // The log that the free WriteLog writes to; calls made while none is current are lost.
    static RunLog* current();
    void makeCurrent();

signals:
    void cleared();
    void lineAdded(const QString& line);

private:
    void append(const QString& message);

    const Clock& m_clock;
    Prompter& m_prompter;
    QStringList m_entries;
    qsizetype m_lineCount = 0;
};

// Writes to the current run log; safe to call from any thread.
void WriteLog(const QString& message);
