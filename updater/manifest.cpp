/*
 * Reads the update manifest, one section per file, and checks downloaded files against it. Read
 * turns each section into a ManifestFile with its datetime, lower-cased hash and optional size;
 * HashHolds later hashes the downloaded file with SHA-256 and compares the hex digits without
 * regard to case.
 */
#include "manifest.h"

#include "inifile.h"
#include "plaintext.h"

#include <QCryptographicHash>
#include <QFile>

namespace Manifest {

std::vector<ManifestFile> Read(const IniDocument& manifest)
{
    std::vector<ManifestFile> files;
    for (const QString& name : manifest.sections()) {
        const std::optional<qint64> size = ParseInteger64(manifest.readString(name, u"size", QString()).trimmed().toLatin1());
        files.push_back({name, manifest.readString(name, u"datetime", QString()), manifest.readString(name, u"sha256", QString()).toLower(),
                         size && *size >= 0 ? size : std::nullopt});
    }
    return files;
}

std::optional<QDateTime> TimeOf(const ManifestFile& file)
{
    const QDateTime time = QDateTime::fromString(file.datetime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return time.isValid() ? std::optional(time) : std::nullopt;
}

bool EveryFileHashed(const std::vector<ManifestFile>& files)
{
    return std::all_of(files.cbegin(), files.cend(), [](const ManifestFile& file) { return !file.sha256.isEmpty(); });
}

bool HashHolds(const ManifestFile& file, const QString& path)
{
    if (file.sha256.isEmpty()) {
        return true;
    }
    QFile content(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A file that cannot be opened or read fails the check rather than passing it.
    return content.open(QIODevice::ReadOnly) && hash.addData(&content)
        && QString::fromLatin1(hash.result().toHex()).compare(file.sha256, Qt::CaseInsensitive) == 0;
}

} // namespace Manifest
