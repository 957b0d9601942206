/*
 * Unpacks a zip archive into a destination folder through libzip, one entry at a time. ExtractZip
 * opens the archive and reads each raw entry name as UTF-8, falling back to GBK. It checks the
 * name with SafeRelativePath and checks the recorded Unix mode. Folders are created, existing
 * paths are skipped, and files go to WriteEntry, which streams them in chunks and sets their
 * permission bits. The unique_ptr closers release the archive and any open entry on every return,
 * and the first read or write failure ends the pass while files already written stay.
 */
#include "ziparchive.h"

#include "gbk.h"
#include "safepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <zip.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr qsizetype ChunkSize = 64 * 1024;
// File-type bits of a Unix mode: 0120755 masks to 0120000, a link, while 0100644 masks to 0100000,
// a regular file.
constexpr quint32 TypeMask = 0170000;
constexpr quint32 RegularType = 0100000;
constexpr quint32 SymlinkType = 0120000;

struct ArchiveCloser {
    // zip_discard closes without writing anything back, which matches the read-only open below.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

QString ErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// zip_open reports failure only as an integer code, so a temporary error struct turns it into text
// and is finalised afterwards.
QString OpenErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = ErrorText(&error);
    zip_error_fini(&error);
    return text;
}

// Archives made on Chinese Windows store names in GBK without saying so; UTF-8 names are
// recognised by being valid UTF-8.
QString DecodedName(QByteArrayView raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(raw);
    return utf8.hasError() ? Gbk::decode(raw) : name;
}

// The entry's Unix mode when the archive records one.
std::optional<quint32> UnixMode(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Entries from other systems carry no Unix mode, so callers treat them as plain files with
    // default permissions.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX) {
        return std::nullopt;
    }
    // The mode sits in the high 16 bits, so 0x81A40000 gives 0x81A4, which is 0100644.
    return attributes >> 16;
}

QFileDevice::Permissions PermissionsOf(quint32 mode)
{
    // Only the nine rwx bits are mapped, which drops setuid, setgid and sticky; for example, 0755
    // gives the owner read, write and execute, and gives the group and others read and execute.
    static constexpr std::pair<quint32, QFileDevice::Permission> bits[] = {
        {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {0100, QFileDevice::ExeOwner},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther},
    };
    QFileDevice::Permissions permissions;
    for (const auto& [bit, permission] : bits) {
        if ((mode & bit) != 0) {
            permissions |= permission;
        }
    }
    return permissions;
}

// Streams one entry into a new file; the error text, empty on success. A file cut short by a
// failure is removed, so that a later run does not keep it as already there.
QString WriteEntry(zip_t* archive, zip_uint64_t index, const QString& path, std::optional<quint32> mode)
{
    const Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        return ErrorText(zip_get_error(archive));
    }
    // If creating the folder fails, the open below reports the error.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // NewOnly does not follow a link that appeared at the path meanwhile.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    }
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (read < 0) {
            file.remove();
            return ErrorText(zip_file_get_error(entry.get()));
        }
        // zip_fread returns 0 once the entry is fully read.
        if (read == 0) {
            break;
        }
        if (file.write(buffer.constData(), read) != read) {
            const QString error = QStringLiteral("%1: %2").arg(path, file.errorString());
            file.remove();
            return error;
        }
    }
    file.close();
    // Permissions are applied after closing, and only when the mode marks a regular file.
    if (mode && (*mode & TypeMask) == RegularType) {
        file.setPermissions(PermissionsOf(*mode));
    }
    return {};
}

bool IsFolderEntry(const QString& name)
{
    return name.endsWith(u'/') || name.endsWith(u'\\');
}

} // namespace

ZipResult ExtractZip(const QString& archive, const QString& destination,
                     const std::function<void(const QString& entryName)>& refused, const std::function<void()>& beforeEntry)
{
    ZipResult result;
    int code = ZIP_ER_OK;
    const Archive opened(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code));
    if (!opened) {
        result.error = OpenErrorText(code);
        return result;
    }
    const QDir target(destination);
    const zip_int64_t count = zip_get_num_entries(opened.get(), 0);
    for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
        // This also runs for entries that are later refused or skipped.
        if (beforeEntry) {
            beforeEntry();
        }
        const char* raw = zip_get_name(opened.get(), index, ZIP_FL_ENC_RAW);
        if (raw == nullptr) {
            result.error = ErrorText(zip_get_error(opened.get()));
            return result;
        }
        const QString name = DecodedName(raw);
        const std::optional<QString> relative = SafeRelativePath(name);
        const std::optional<quint32> mode = UnixMode(opened.get(), index);
        // A refused entry does not end the pass; the next entry is processed.
        if (!relative || (mode && (*mode & TypeMask) == SymlinkType)) {
            refused(name);
            continue;
        }
        const QString path = target.filePath(*relative);
        // The trailing separator is tested on the decoded name, since the relative path may not
        // keep it.
        if (IsFolderEntry(name)) {
            target.mkpath(*relative);
            continue;
        }
        const QFileInfo existing(path);
        // exists() follows links and is false for a dangling one, so isSymLink is also checked to
        // avoid writing over any link.
        if (existing.exists() || existing.isSymLink()) {
            continue;
        }
        result.error = WriteEntry(opened.get(), index, path, mode);
        if (!result.error.isEmpty()) {
            return result;
        }
        // Only files actually written are counted; folders and skipped entries are not.
        ++result.extracted;
    }
    return result;
}
