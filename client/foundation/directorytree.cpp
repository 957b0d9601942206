/*
 * Each refusal is checked before anything is removed: a blank path, a root after the path is made
 * absolute and normalised, and anything that is not itself a directory.
 */
#include "directorytree.h"

#include <QDir>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool DeleteDirectoryTree(const QString& path)
{
    if (path.trimmed().isEmpty()) {
        return false;
    }
    const fs::path root = fs::absolute(fs::path(path.toStdU16String())).lexically_normal();
    if (root == root.root_path() || QDir(QString::fromStdU16String(root.u16string())).isRoot()) {
        return false;
    }
    std::error_code error;
    // symlink_status inspects a link itself, so a link to a directory is refused; a status error
    // also gives false.
    if (!fs::is_directory(fs::symlink_status(root, error))) {
        return false;
    }
    // remove_all deletes links themselves and does not descend through them.
    fs::remove_all(root, error);
    return !error;
}
