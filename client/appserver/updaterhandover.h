#pragma once

#include <QString>

#include <functional>

class Prompter;

// Hands the update over to a copy of the updater: a fresh working directory beside the
// program's, the updater's settings copied there with the two folders written in, the updater
// copied there and started. The caller ends the program when it was started.
class UpdaterHandOver {
public:
    // start runs a program as a process of its own and tells whether it started.
    UpdaterHandOver(QString programDirectory, Prompter& prompter, std::function<bool(const QString& program)> start);

    static QString UpdaterName();
    // The parent of the program directory followed by "orva_updated_dir" (on Windows the
    // program's drive followed by it).
    static QString WorkingDirectory(const QString& programDirectory);

    // True when the copied updater was started.
    bool Run();

private:
    QString m_programDirectory;
    Prompter& m_prompter;
    std::function<bool(const QString&)> m_start;
};
