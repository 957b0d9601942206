#pragma once

#include <QString>

#include <functional>

// The updater's own file name: an update may carry it, but the running updater is not ended.
QString OwnExecutableName();

// What a copy tells on its way: before each file, and before a program file is replaced the
// path of the file replaced, so that what runs it can be ended (never for ownExeName).
struct CopyTreeHooks {
    std::function<void()> beforeFile;
    std::function<void(const QString& replacedPath)> beforeReplacingExe;
};

// Copies the folder source into destination (created when missing), replacing files of the same
// name. False when source cannot be listed.
bool CopyTree(const QString& source, const QString& destination, const CopyTreeHooks& hooks,
              const QString& ownExeName = OwnExecutableName());

// The file name without its folder and its last extension: "sub/client.zip" gives "client".
QString BaseNameOf(const QString& path);
