/*
 * Runs a queue of commands one at a time: each start takes the front command, and that process's
 * finished or failed-to-start handler starts the next. Control passes from signal to signal until
 * the queue is empty, and then the terminate signal is queued.
 */
#include "trundos.h"

#include <QProcess>

TRunDos::TRunDos(QObject* parent)
    : QObject(parent)
{
}

TRunDos::~TRunDos()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        // Disconnected first so that the kill's finished signal cannot start another command
        // during destruction.
        m_process->waitForFinished(1000);
    }
}

void TRunDos::Execute(std::deque<Command> commands)
{
    Stop();
    m_commands = std::move(commands);
    startNext();
}

void TRunDos::Stop()
{
    m_commands.clear();
    if (m_process) {
        m_process->kill();
    }
}

void TRunDos::startNext()
{
    if (m_commands.empty()) {
        // Raised from the event loop, never from inside Execute or Stop.
        QMetaObject::invokeMethod(this, &TRunDos::OnDosAppTerminate, Qt::QueuedConnection);
        return;
    }
    const Command command = std::move(m_commands.front());
    m_commands.pop_front();
    auto* process = new QProcess(this);
    m_process = process;
    process->setProgram(command.program);
    process->setArguments(command.arguments);
    process->setProcessEnvironment(command.environment);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto ended = [this, process] {
        // A process replaced by Execute may still report later; only the current one may advance
        // the queue.
        if (m_process != process) {
            return;
        }
        m_process = nullptr;
        process->deleteLater();
        startNext();
    };
    connect(process, &QProcess::finished, this, ended);
    connect(process, &QProcess::errorOccurred, this, [this, process, ended](QProcess::ProcessError error) {
        // A process that fails to start emits no finished, so the queue advances here.
        if (error == QProcess::FailedToStart) {
            emit failedToStart(process->program(), process->errorString());
            ended();
        }
    });
    process->start();
}
