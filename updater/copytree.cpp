/*
 * Copies a folder tree file by file, replacing same-named files at the target, and calls the hooks
 * before each file and before any program file other than the updater's own is overwritten.
 * IsProgram decides what counts as a program: an .exe suffix in any case, or on Linux also any
 * file with the executable bit.
 */
#include "copytree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool IsProgram(const QFileInfo& file)
{
    if (file.suffix().compare(u"exe", Qt::CaseInsensitive) == 0) {
        return true;
    }
#ifdef Q_OS_LINUX
    return file.isExecutable();
#else
    return false;
#endif
}

void ReplaceFile(const QFileInfo& source, const QString& target)
{
    // The old target is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    // QFile::copy gives the copy the source's permissions.
    QFile::copy(source.absoluteFilePath(), target);
}

} // namespace

QString OwnExecutableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

bool CopyTree(const QString& source, const QString& destination, const CopyTreeHooks& hooks, const QString& ownExeName)
{
    const QDir from(source);
    if (!from.exists() || !from.isReadable()) {
        return false;
    }
    const QDir to(destination);
    to.mkpath(QStringLiteral("."));
    // Links are left out: an unpacked archive must not plant a link that leads the copy, or
    // later writes, outside the program's folder.
    const QFileInfoList entries =
        from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString target = to.filePath(entry.fileName());
        if (entry.isDir()) {
            // The result for a subfolder is not checked, so a subfolder that cannot be listed is
            // passed over and the copy goes on.
            CopyTree(entry.absoluteFilePath(), target, hooks, ownExeName);
        } else if (entry.isFile()) {
            if (hooks.beforeFile) {
                hooks.beforeFile();
            }
            // The name is compared without regard to case, so "Updater.EXE" and "updater.exe" both
            // count as the running updater and its process is not ended.
            if (IsProgram(entry) && entry.fileName().compare(ownExeName, Qt::CaseInsensitive) != 0 && hooks.beforeReplacingExe) {
                hooks.beforeReplacingExe(target);
            }
            ReplaceFile(entry, target);
        }
    }
    return true;
}

QString BaseNameOf(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}
