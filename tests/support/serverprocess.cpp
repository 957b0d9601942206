/*
 * Starts a server program whose standard output goes to a file in a private temporary directory.
 * The constructor polls that file for the listening line to learn the port, and the destructor
 * stops the process. Static helpers run other programs to completion, such as the seeding command.
 */
#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>

ServerProcess::ServerProcess(const QString& program, const QStringList& arguments)
    : m_outputFile(m_directory.filePath(QStringLiteral("output.log")))
{
    // Standard error passes through to the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(m_outputFile);
    m_process.start(program, arguments);
    const QDeadlineTimer deadline(20000);
    // Polls every 50 ms for up to 20 s; waitForFinished serves as the pause and also notices an
    // early exit.
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        const QByteArray first = output().toUtf8().split('\n').first();
        if (first.contains(" listening on ")) {
            m_port = quint16(first.mid(first.lastIndexOf(':') + 1).toUInt());
            return;
        }
        m_process.waitForFinished(50);
    }
}

int ServerProcess::stop(int signal, int timeoutMs)
{
    ::kill(pid_t(m_process.processId()), signal);
    // A process that outlives the wait, or one that dies from a signal, yields -1.
    if (!m_process.waitForFinished(timeoutMs)) {
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

ServerProcess::~ServerProcess()
{
    // Sends a terminate request first and kills the process only if it has not ended after 5 s.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ServerProcess::output() const
{
    QFile file(m_outputFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool ServerProcess::seed(const QString& appserver, const QString& databaseUrl, const Fleet& fleet, int timeoutMs)
{
    return !runToEnd(appserver,
                     {QStringLiteral("seed"), QStringLiteral("--db"), databaseUrl, QStringLiteral("--customers"),
                      QString::number(fleet.customers), QStringLiteral("--vehicles"), QString::number(fleet.vehicles),
                      QStringLiteral("--track-days"), QString::number(fleet.trackDays), QStringLiteral("--password"),
                      fleet.password},
                     timeoutMs)
                .isNull();
}

QString ServerProcess::runToEnd(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // A timeout, a crash or a nonzero exit code each make the result a null string.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}
