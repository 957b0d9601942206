#pragma once

#include <QString>

// Deletes everything below the directory and then the directory itself. Symbolic links are
// removed as links, never followed; an empty path, a file-system root and a path that is not
// a real directory are refused. False when anything could not be deleted.
bool DeleteDirectoryTree(const QString& path);
