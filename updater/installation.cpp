#include "installation.h"

#include "copytree.h"
#include "inifile.h"
#include "safepath.h"
#include "updaterprompts.h"
#include "ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int BatchFileWaitMs = 2500;

QString Joined(const QString& folder, const QString& relative)
{
    return relative.isEmpty() ? folder : folder + u'/' + relative;
}

// An older target is only given up for a source that is there.
bool ReplaceFile(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile()) {
        return false;
    }
    QFile::remove(target);
    return QFile::copy(source, target);
}

} // namespace

UpdateInstallation::UpdateInstallation(InstallFolders folders, std::vector<ManifestFile> files,
                                       UpdaterPrompts& prompts, InstallActions actions)
    : m_folders{QDir::cleanPath(folders.updater), QDir::cleanPath(folders.oldDir), QDir::cleanPath(folders.newDir)}
    , m_files(std::move(files))
    , m_prompts(prompts)
    , m_actions(std::move(actions))
{
}

void UpdateInstallation::Install()
{
    const std::vector<ManifestFile> files = safeFiles();
    for (const ManifestFile& file : files) {
        backUp(file.name);
    }
    for (const ManifestFile& file : files) {
        m_actions.pump();
        install(file);
    }
    const IniDocument settings = IniFile(programPath(QStringLiteral("ORVA_AutoUpdater.ini"))).read();
    runBatchFiles(settings);
    restartProgram(settings);
}

// The manifest's files with names as paths below the folders; others are left alone entirely.
std::vector<ManifestFile> UpdateInstallation::safeFiles() const
{
    std::vector<ManifestFile> safe;
    for (const ManifestFile& file : m_files) {
        if (const std::optional<QString> name = SafeRelativePath(file.name)) {
            safe.push_back({*name, file.datetime, file.sha256});
        } else {
            m_actions.log(QStringLiteral("%1 文件名不安全，跳过").arg(file.name));
        }
    }
    return safe;
}

// Only into a backup folder that exists, down to the file's own folder: backups are opted into
// by creating the folder.
void UpdateInstallation::backUp(const QString& name) const
{
    const QString target = updaterPath(QStringLiteral("backup/%1.bak").arg(name));
    if (QFileInfo(QFileInfo(target).path()).isDir()) {
        ReplaceFile(updaterPath(name), target);
    }
}

void UpdateInstallation::install(const ManifestFile& file) const
{
    if (!verified(file)) {
        m_actions.log(QStringLiteral("%1 文件校验失败，不安装").arg(file.name));
        return;
    }
    const QString downloaded = downloadPath(file.name);
    const QString target = updaterPath(file.name);
    QDir().mkpath(QFileInfo(target).path());
    // A download that is missing or cannot be copied stays for the next run; an older archive
    // in its place is not unpacked again.
    if (!ReplaceFile(downloaded, target)) {
        return;
    }
    QFile::remove(downloaded);
    if (file.name.endsWith(u".zip", Qt::CaseInsensitive)) {
        unpack(file.name);
    }
}

bool UpdateInstallation::verified(const ManifestFile& file) const
{
    return Manifest::HashHolds(file, downloadPath(file.name));
}

// Only the archive's folder named like the archive goes into the program; the rest stays
// unpacked below newDir.
void UpdateInstallation::unpack(const QString& name) const
{
    const ZipResult result = ExtractZip(
        updaterPath(name), m_folders.newDir,
        [&](const QString& entry) { m_actions.log(QStringLiteral("%1: %2 路径不安全，跳过").arg(name, entry)); }, m_actions.pump);
    if (!result.error.isEmpty()) {
        m_prompts.error(QStringLiteral("解压失败！ 失败原因：%1 ").arg(result.error), QStringLiteral("错误"));
        return;
    }
    if (result.extracted > 0) {
        CopyTree(Joined(m_folders.newDir, BaseNameOf(name)), m_folders.oldDir,
                 {m_actions.pump, [this](const QString& replacedPath) { m_actions.kill(replacedPath, m_actions.pump); }});
    }
}

void UpdateInstallation::runBatchFiles(const IniDocument& settings) const
{
    for (const auto& [key, value] : settings.entries(u"update_batfiles")) {
        const std::optional<QString> relative = SafeRelativePath(value);
        if (!relative) {
            m_actions.log(QStringLiteral("%1 路径不安全，不执行").arg(value));
            continue;
        }
        m_actions.start(programPath(*relative), m_folders.oldDir);
        m_actions.wait(BatchFileWaitMs);
    }
}

// Without a program named, the program's folder opens, so that the user sees the result.
void UpdateInstallation::restartProgram(const IniDocument& settings) const
{
    const QString exe = settings.readString(u"setup", u"exe", {});
    const std::optional<QString> relative = exe.isEmpty() ? std::optional(QString()) : SafeRelativePath(exe);
    if (!relative) {
        m_actions.log(QStringLiteral("%1 路径不安全，不执行").arg(exe));
        return;
    }
    const QString path = programPath(*relative);
    const QFileInfo program(path);
    if (program.isFile() && program.isExecutable()) {
        m_actions.start(path, m_folders.oldDir);
    } else {
        m_actions.open(path);
    }
}

QString UpdateInstallation::updaterPath(const QString& relative) const
{
    return Joined(m_folders.updater, relative);
}

QString UpdateInstallation::downloadPath(const QString& name) const
{
    return updaterPath(QStringLiteral("update/%1").arg(name));
}

QString UpdateInstallation::programPath(const QString& relative) const
{
    return Joined(m_folders.oldDir, relative);
}
