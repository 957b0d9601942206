#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <deque>

class QProcess;

// Runs programs one after another, hidden and with their output thrown away, so a talkative
// program never blocks. A program that cannot start is passed over. OnDosAppTerminate comes
// once the last one ended or the run was stopped.
class TRunDos final : public QObject {
    Q_OBJECT

public:
    // A program with its arguments, never a command line to split: nothing in an argument can
    // turn into another argument.
    struct Command {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    };

    explicit TRunDos(QObject* parent = nullptr);
    ~TRunDos() override;

    void Execute(std::deque<Command> commands);
    // Ends the running program; the commands after it do not run.
    void Stop();
    bool running() const { return m_process != nullptr; }

signals:
    void OnDosAppTerminate();
    // A program that could not start (missing, not executable); the next one starts all the same.
    void failedToStart(const QString& program, const QString& reason);

private:
    void startNext();

    std::deque<Command> m_commands;
    QProcess* m_process = nullptr;
};
