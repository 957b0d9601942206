#pragma once

#include <QString>

#include <functional>

// The updater's own file name: an update may carry it, but the running updater is not ended.
QString OwnExecutableName();

// Copies the folder source into destination (created when missing), replacing files of the same
// name. Before a program file is replaced, beforeReplacingExe gets the path of the file replaced
// so that what runs it can be ended; never for ownExeName. False when source cannot be listed.
bool CopyTree(const QString& source, const QString& destination,
              const std::function<void(const QString& replacedPath)>& beforeReplacingExe,
              const QString& ownExeName = OwnExecutableName());

// The file name without its folder and its last extension: "sub/client.zip" gives "client".
QString BaseNameOf(const QString& path);
