/*
 * On Linux, finds processes by scanning the numeric entries of /proc and keeps those owned by the
 * current user whose exe link resolves to the given program file. Each match receives SIGTERM and,
 * if it is still running after a grace period, SIGKILL. ProgramOf, Ended and Terminate are the
 * per-process steps; EndProgramRunning walks the list and skips the updater's own process. Other
 * platforms get a stub that ends nothing.
 */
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

// The program file a process of this user runs; empty for another user's.
QString ProgramOf(const QString& pid)
{
    // The owner of the /proc/<pid> directory is compared with the real user id, so other users'
    // processes are dropped before their exe link is read.
    if (QFileInfo(ProcFile(pid, {})).ownerId() != ::getuid()) {
        return {};
    }
    QString path = QFile::symLinkTarget(ProcFile(pid, u"exe"));
    // A program replaced while it runs still counts under its path.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted)) {
        path.chop(deleted.size());
    }
    return path;
}

// A zombie has ended too: only its parent's reaping is left.
bool Ended(pid_t pid)
{
    QFile stat(ProcFile(QString::number(pid), u"stat"));
    // A stat file that cannot be opened means the process is gone.
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself contain spaces or ')', so the state letter is
    // read two characters after the last ')'; for example, "123 (a) b) S ..." gives 'S'.
    const qsizetype close = line.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 'X';
    return state == 'Z' || state == 'X';
}

bool Terminate(pid_t pid, const std::function<void()>& whileWaiting)
{
    if (::kill(pid, SIGTERM) != 0) {
        return false;
    }
    const QDeadlineTimer deadline(GraceMs);
    while (!deadline.hasExpired()) {
        if (Ended(pid)) {
            return true;
        }
        if (whileWaiting) {
            whileWaiting();
        }
        QThread::msleep(PollMs);
    }
    // After the 2000 ms grace period, polled every 20 ms, a process still running gets SIGKILL,
    // and a successful send counts as ended.
    return Ended(pid) || ::kill(pid, SIGKILL) == 0;
}

} // namespace

bool EndProgramRunning(const QString& programPath, const std::function<void()>& whileWaiting)
{
    const QFileInfo program(programPath);
    // canonicalFilePath resolves symbolic links, which matches the resolved exe link, but it is
    // empty for a missing file, so the absolute path is used in that case.
    const QString wanted = program.exists() ? program.canonicalFilePath() : program.absoluteFilePath();
    bool ended = false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (numeric && pid != ::getpid() && ProgramOf(entry) == wanted) {
            // Matches are terminated one after another, so whileWaiting runs during each grace
            // period.
            ended = Terminate(pid, whileWaiting);
        }
    }
    return ended;
}

#else

// Ending running programs is only done on Linux.
bool EndProgramRunning(const QString&, const std::function<void()>&)
{
    return false;
}

#endif
