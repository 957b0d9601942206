#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class IniDocument;

// One file of an update as the manifest lists it.
struct ManifestFile {
    // The section name: the file's name below the install folder, as written.
    QString name;
    // The "datetime" text, "yyyy-mm-dd hh:nn:ss".
    QString datetime;
    // The file's SHA-256 in hex, empty when the manifest gives none.
    QString sha256;
    // Its length in bytes, when the manifest gives it: the server's announcement must match.
    std::optional<qint64> size = {};
};

namespace Manifest {

// The files in manifest order.
std::vector<ManifestFile> Read(const IniDocument& manifest);
// The manifest time of a file, in the program's one date form; nullopt when it does not parse.
std::optional<QDateTime> TimeOf(const ManifestFile& file);
// Whether every file names its hash.
bool EveryFileHashed(const std::vector<ManifestFile>& files);
// Whether the file at path is the one the manifest names; true when it names no hash.
bool HashHolds(const ManifestFile& file, const QString& path);

} // namespace Manifest
