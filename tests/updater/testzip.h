#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// One entry of an archive made for a test; a name ending in '/' makes a folder entry.
struct TestZipEntry {
    QString name;
    QByteArray data = {};
    // Recorded as the Unix mode when given, file type bits included (0100755, 0120777).
    std::optional<quint32> mode = std::nullopt;
    // Stored uncompressed, so that a test can find and spoil the bytes in the archive.
    bool stored = false;
};

// Writes a ZIP archive with libzip, with the folders above it; false when libzip refuses.
bool WriteTestZip(const QString& path, const std::vector<TestZipEntry>& entries);

// Writes data into a new file, with the folders above it.
bool WriteTestFile(const QString& path, const QByteArray& data);
QByteArray ReadTestFile(const QString& path);
