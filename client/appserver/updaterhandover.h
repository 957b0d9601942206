#pragma once

#include <QString>

#include <functional>

class Prompter;

// Hands the update over to a copy of the updater: a fresh working directory beside the
// program's, the updater's settings copied there with the two folders written in, the updater
// copied there and started. The caller ends the program when it was started.
class UpdaterHandOver {
public:
    // start runs a program as a process of its own in a directory and tells whether it started.
    using Start = std::function<bool(const QString& program, const QString& directory)>;
    UpdaterHandOver(QString programDirectory, Prompter& prompter, Start start);

    static QString UpdaterName();
    // The updater runs in the program directory, where it compares the installed files.
    static bool StartProcess(const QString& program, const QString& directory);
    // The parent of the program directory followed by "orva_updated_dir" (on Windows the
    // program's drive followed by it).
    static QString WorkingDirectory(const QString& programDirectory);

    // True when the copied updater was started.
    bool Run();

private:
    QString m_programDirectory;
    Prompter& m_prompter;
    Start m_start;
};
