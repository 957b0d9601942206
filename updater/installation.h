#pragma once

#include "manifest.h"
#include "processkill.h"

#include <QString>

#include <functional>
#include <vector>

class IniDocument;
class UpdaterPrompts;

// updater is the updater's folder with the downloaded files in its update/ folder; archives are
// unpacked below newDir, and the program installed in oldDir receives their top folder.
struct InstallFolders {
    QString updater;
    QString oldDir;
    QString newDir;
};

// What installing does beyond files: the wizard's log box, a wait that keeps the window alive,
// letting the window's events run between steps, starting a program detached, the system's open
// action and ending running programs. All are called, so all must be given.
struct InstallActions {
    std::function<void(const QString& line)> log;
    std::function<void(int ms)> wait;
    // Between files, archive entries and the looks at a program being ended.
    std::function<void()> pump;
    std::function<bool(const QString& program, const QString& workingDir)> start;
    std::function<void(const QString& path)> open;
    // The program file about to be replaced: whoever of this user runs it is ended, whileWaiting
    // running while it ends.
    std::function<bool(const QString& programPath, const std::function<void()>& whileWaiting)> kill = EndProgramRunning;
};

// Moves the downloaded files into the updater's folder, keeping a backup when a backup/ folder
// exists, unpacks archives into the program, runs the program's update batch files and starts
// the program again.
class UpdateInstallation {
public:
    UpdateInstallation(InstallFolders folders, std::vector<ManifestFile> files, UpdaterPrompts& prompts,
                       InstallActions actions);

    void Install();

private:
    std::vector<ManifestFile> safeFiles() const;
    void backUp(const QString& name) const;
    void install(const ManifestFile& file) const;
    bool verified(const ManifestFile& file) const;
    void unpack(const QString& name) const;
    void runBatchFiles(const IniDocument& settings) const;
    void restartProgram(const IniDocument& settings) const;

    QString updaterPath(const QString& relative) const;
    QString downloadPath(const QString& name) const;
    QString programPath(const QString& relative) const;

    InstallFolders m_folders;
    std::vector<ManifestFile> m_files;
    UpdaterPrompts& m_prompts;
    InstallActions m_actions;
};
