#include "processkill.h"

#ifdef Q_OS_LINUX

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <signal.h>
#include <unistd.h>

namespace {

constexpr int GraceMs = 2000;
constexpr int PollMs = 20;

QString ProcFile(const QString& pid, QStringView entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid, entry);
}

// The program's path, or for a process of another user whose link is unreadable, its short
// name as the kernel keeps it.
QString ProgramOf(const QString& pid)
{
    QString path = QFile::symLinkTarget(ProcFile(pid, u"exe"));
    if (!path.isEmpty()) {
        // A program replaced while it runs still counts under its name.
        const QString deleted = QStringLiteral(" (deleted)");
        if (path.endsWith(deleted)) {
            path.chop(deleted.size());
        }
        return path;
    }
    QFile comm(ProcFile(pid, u"comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

bool Matches(const QString& program, const QString& name)
{
    return !program.isEmpty()
        && (QFileInfo(program).fileName().compare(name, Qt::CaseInsensitive) == 0
            || program.compare(name, Qt::CaseInsensitive) == 0);
}

// A zombie has ended too: only its parent's reaping is left.
bool Ended(pid_t pid)
{
    QFile stat(ProcFile(QString::number(pid), u"stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 'X';
    return state == 'Z' || state == 'X';
}

bool Terminate(pid_t pid)
{
    if (::kill(pid, SIGTERM) != 0) {
        return false;
    }
    const QDeadlineTimer deadline(GraceMs);
    while (!deadline.hasExpired()) {
        if (Ended(pid)) {
            return true;
        }
        QThread::msleep(PollMs);
    }
    return Ended(pid) || ::kill(pid, SIGKILL) == 0;
}

} // namespace

bool KillProcessByName(const QString& name)
{
    bool ended = false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (numeric && pid != ::getpid() && Matches(ProgramOf(entry), name)) {
            ended = Terminate(pid);
        }
    }
    return ended;
}

#else

// Ending programs by name is only done on Linux.
bool KillProcessByName(const QString&)
{
    return false;
}

#endif
