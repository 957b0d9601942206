/*
 * Prepares and starts a copy of the updater outside the program directory. Run checks that the
 * updater exists, removes any file, link or directory already at the working path, and copies the
 * updater's ini file there, writing the old and new directories into the copy. It then copies the
 * updater itself and starts it through the injected start function. A missing updater, or a
 * failure to copy or start it, shows the same warning and returns false.
 */
#include "updaterhandover.h"

#include "directorytree.h"
#include "inifile.h"
#include "prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString Missing = QStringLiteral("系统更新程序不存在,不能更新,请联系管理员!!!  ");

// For example, "C:/app" becomes "C:/app/", while "C:/app/" stays as it is. Run appends file names
// directly to the result.
QString withSlash(const QString& directory)
{
    return directory.endsWith(u'/') ? directory : directory + u'/';
}

bool copyReplacing(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

UpdaterHandOver::UpdaterHandOver(QString programDirectory, Prompter& prompter, Start start)
    : m_programDirectory(withSlash(QDir::cleanPath(programDirectory)))
    , m_prompter(prompter)
    , m_start(std::move(start))
{
}

QString UpdaterHandOver::UpdaterName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("ORVA_AutoUpdater.exe");
#else
    return QStringLiteral("ORVA_AutoUpdater");
#endif
}

bool UpdaterHandOver::StartProcess(const QString& program, const QString& directory)
{
    return QProcess::startDetached(program, {}, directory);
}

QString UpdaterHandOver::WorkingDirectory(const QString& programDirectory)
{
    const QDir program(QDir::cleanPath(programDirectory));
#if defined(Q_OS_WIN)
    // left(3) keeps the drive root, so a program in "C:/Programs/x" gives "C:/orva_updated_dir".
    return QDir(program.absolutePath().left(3)).filePath(QStringLiteral("orva_updated_dir"));
#else
    QDir parent = program;
    parent.cdUp();
    return parent.filePath(QStringLiteral("orva_updated_dir"));
#endif
}

bool UpdaterHandOver::Run()
{
    const QString updater = m_programDirectory + UpdaterName();
    if (!QFileInfo(updater).isFile()) {
        m_prompter.messageBox(Missing, QStringLiteral("提示"), PromptIcon::Warning, PromptButtons::Ok);
        return false;
    }
    const QString working = WorkingDirectory(m_programDirectory);
    const QFileInfo existing(working);
    // A link named like the working directory goes, never what it points to.
    if (existing.isSymLink() || (existing.exists() && !existing.isDir())) {
        QFile::remove(working);
    } else if (existing.isDir()) {
        DeleteDirectoryTree(working);
    }
    // mkpath creates the working directory and its update subfolder in one call.
    QDir().mkpath(working + QStringLiteral("/update"));

    const QString settings = working + u'/' + QStringLiteral("ORVA_AutoUpdater.ini");
    copyReplacing(m_programDirectory + QStringLiteral("ORVA_AutoUpdater.ini"), settings);
    IniFile copy(settings);
    copy.writeString(u"update_setup", u"old_dir", m_programDirectory);
    // new_dir gets a trailing slash, the same form old_dir already has.
    copy.writeString(u"update_setup", u"new_dir", withSlash(working));

    const QString copiedUpdater = working + u'/' + UpdaterName();
    copyReplacing(updater, copiedUpdater);
    // The copy is started rather than the original, with the program directory as its working
    // directory.
    if (!QFileInfo(copiedUpdater).isFile() || !m_start(copiedUpdater, m_programDirectory)) {
        m_prompter.messageBox(Missing, QStringLiteral("提示"), PromptIcon::Warning, PromptButtons::Ok);
        return false;
    }
    return true;
}
