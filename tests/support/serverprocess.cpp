#include "serverprocess.h"

#include <QDeadlineTimer>

ServerProcess::ServerProcess(const QString& program, const QStringList& arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            m_output += line + '\n';
            if (line.contains(" listening on ")) {
                m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
                return;
            }
        }
        m_process.waitForReadyRead(100);
    }
}

ServerProcess::~ServerProcess()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ServerProcess::output() const
{
    return QString::fromUtf8(m_output);
}

QString ServerProcess::runToEnd(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}
