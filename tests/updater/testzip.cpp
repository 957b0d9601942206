/*
 * Builds ZIP archives through libzip for the updater tests and reads and writes whole files, each
 * writer first creating the folders above the target. WriteTestZip opens the archive with create
 * and truncate and passes each entry to AddEntry in order. On the first refusal it discards the
 * archive, so nothing is written, and only zip_close writes the entries out.
 */
#include "testzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace {

// Adds one entry and applies its options, returning false when libzip refuses any step. A trailing
// '/' makes a directory entry under the name without the slash, so "client/empty/" is added as
// "client/empty".
bool AddEntry(zip_t* archive, const TestZipEntry& entry)
{
    const QByteArray name = entry.name.toUtf8();
    zip_int64_t index = -1;
    if (name.endsWith('/')) {
        index = zip_dir_add(archive, name.chopped(1).constData(), ZIP_FL_ENC_UTF_8);
    } else {
        // With freep 0 the source borrows entry.data without taking ownership, so those bytes must
        // outlive zip_close. When zip_file_add fails, the source still belongs to the caller and
        // is freed here.
        zip_source_t* source = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        index = source == nullptr ? -1 : zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0 && source != nullptr) {
            zip_source_free(source);
        }
    }
    if (index < 0) {
        return false;
    }
    if (entry.stored && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
        return false;
    }
    // The Unix mode goes into the upper 16 bits of the external attributes, for example 0100755 <<
    // 16. Without a mode, the entry keeps libzip's default attributes.
    return !entry.mode
        || zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, *entry.mode << 16) == 0;
}

} // namespace

bool WriteTestZip(const QString& path, const std::vector<TestZipEntry>& entries)
{
    QDir().mkpath(QFileInfo(path).path());
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    for (const TestZipEntry& entry : entries) {
        if (!AddEntry(archive, entry)) {
            zip_discard(archive);
            return false;
        }
    }
    // The buffers are read here, while entries still holds them.
    return zip_close(archive) == 0;
}

bool WriteTestFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QByteArray ReadTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
