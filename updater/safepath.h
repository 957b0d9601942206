#pragma once

#include <QString>

#include <optional>

// A name from a manifest or an archive as a path below a folder: backslashes read as folder
// separators; an empty name, an absolute one, one with a drive letter or a colon, or one that
// climbs out with ".." gives nullopt.
std::optional<QString> SafeRelativePath(const QString& name);
