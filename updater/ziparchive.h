#pragma once

#include <QString>

#include <functional>

struct ZipResult {
    // Files written; folders and skipped entries do not count.
    int extracted = 0;
    // Empty unless the archive could not be opened or read to its end.
    QString error;
};

// Unpacks archive below destination. Files that exist already are kept. An entry that would
// land outside destination, or that is a link, is left out and its name given to refused.
// Unix permission bits recorded in the archive are kept, without setuid, setgid or sticky.
// beforeEntry runs before each entry.
ZipResult ExtractZip(const QString& archive, const QString& destination,
                     const std::function<void(const QString& entryName)>& refused, const std::function<void()>& beforeEntry = {});
