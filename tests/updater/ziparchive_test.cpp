/*
 * Checks ExtractZip on archives built by WriteTestZip in a temporary folder. Each archive is
 * unpacked into new/, and every refused entry name is collected through the callback. The tests
 * fix these behaviours: the extracted count counts files but not folders, and the error text comes
 * from libzip. Escaping, absolute and link entries are refused, and existing files are kept.
 * Permission bits are kept without setuid or setgid, and extraction stops at the first damaged
 * entry.
 */
#include "testzip.h"
#include "ziparchive.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class ExtractZipTest : public testing::Test {
protected:
    QString archive() const { return dir.filePath(u"client.zip"_qs); }
    QString unpacked(const QString& name) const { return dir.filePath(u"new/"_qs + name); }

    // The refusal callback appends names as they are reported, so refused can be compared directly
    // with the list of bad names in archive order.
    ZipResult extract()
    {
        return ExtractZip(archive(), dir.filePath(u"new"_qs), [this](const QString& name) { refused << name; });
    }

    QTemporaryDir dir;
    QStringList refused;
};

TEST_F(ExtractZipTest, UnpacksFoldersAndFilesCountingTheFiles)
{
    // Two folder entries and three files give an extracted count of 3. A name with backslashes is
    // unpacked into subfolders, and UTF-8 names are kept.
    ASSERT_TRUE(WriteTestZip(archive(), {{u"client/"_qs}, {u"client/empty/"_qs}, {u"client/a.dll"_qs, "dll"},
                                         {u"client\\bin\\x.exe"_qs, "exe"}, {u"客户端/说明.txt"_qs, "text"}}));
    const ZipResult result = extract();
    EXPECT_EQ(result.error, QString());
    EXPECT_EQ(result.extracted, 3);
    EXPECT_TRUE(QFileInfo(unpacked(u"client/empty"_qs)).isDir());
    EXPECT_EQ(ReadTestFile(unpacked(u"client/a.dll"_qs)), "dll");
    EXPECT_EQ(ReadTestFile(unpacked(u"client/bin/x.exe"_qs)), "exe");
    EXPECT_EQ(ReadTestFile(unpacked(u"客户端/说明.txt"_qs)), "text");
    EXPECT_TRUE(refused.isEmpty());
}

TEST_F(ExtractZipTest, LargeEntryArrivesWhole)
{
    // Seeded random bytes give the same content on every run and hardly compress.
    QByteArray data(1024 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& byte : data) {
        byte = char(generator.bounded(256));
    }
    ASSERT_TRUE(WriteTestZip(archive(), {{u"client/big.bin"_qs, data}}));
    EXPECT_EQ(extract().extracted, 1);
    EXPECT_EQ(ReadTestFile(unpacked(u"client/big.bin"_qs)), data);
}

TEST_F(ExtractZipTest, EntriesLeadingOutsideOrLinksAreRefused)
{
    const QString absolute = dir.filePath(u"absolute.txt"_qs);
    // Two names climb out with .., one is an absolute path, and one is a symbolic link (mode
    // 0120777, whose data is the link target). Only client/ok.txt may be unpacked.
    const QStringList bad = {u"client/../../evil.txt"_qs, absolute, u"..\\evil.txt"_qs, u"client/link"_qs};
    ASSERT_TRUE(WriteTestZip(archive(), {{bad[0], "evil"}, {bad[1], "evil"}, {u"client/ok.txt"_qs, "ok"},
                                         {bad[2], "evil"}, {bad[3], dir.path().toUtf8(), 0120777}}));
    const ZipResult result = extract();
    EXPECT_EQ(result.error, QString());
    EXPECT_EQ(result.extracted, 1);
    // Refused names arrive in archive order; ok.txt sits between them and is not among them.
    EXPECT_EQ(refused, bad);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"evil.txt"_qs)));
    EXPECT_FALSE(QFileInfo::exists(absolute));
    EXPECT_FALSE(QFileInfo::exists(unpacked(u"client/link"_qs)));
    EXPECT_FALSE(QFileInfo(unpacked(u"client/link"_qs)).isSymLink());
    EXPECT_EQ(ReadTestFile(unpacked(u"client/ok.txt"_qs)), "ok");
}

TEST_F(ExtractZipTest, ExistingFilesAreKept)
{
    ASSERT_TRUE(WriteTestFile(unpacked(u"client/a.dll"_qs), "mine"));
    ASSERT_TRUE(WriteTestZip(archive(), {{u"client/a.dll"_qs, "theirs"}, {u"client/b.dll"_qs, "b"}}));
    // The existing a.dll is left untouched and not counted, so only b.dll counts.
    EXPECT_EQ(extract().extracted, 1);
    EXPECT_EQ(ReadTestFile(unpacked(u"client/a.dll"_qs)), "mine");
    EXPECT_EQ(ReadTestFile(unpacked(u"client/b.dll"_qs)), "b");
}

TEST_F(ExtractZipTest, RecordedPermissionsAreKeptWithoutSetuidSetgidOrSticky)
{
    // Each pair maps a recorded mode to the bits expected on disk. Setuid and setgid are dropped,
    // so 0104755 gives 0755 and 0102700 gives 0700.
    const std::pair<quint32, quint32> cases[] = {
        {0100755, 0755},
        {0104755, 0755},
        {0100640, 0640},
        {0102700, 0700},
    };
    std::vector<TestZipEntry> entries;
    for (const auto& [recorded, expected] : cases) {
        // Each entry is named by its mode in octal, so its stat can be looked up again below.
        entries.push_back({QString::number(recorded, 8), "x", recorded});
    }
    ASSERT_TRUE(WriteTestZip(archive(), entries));
    ASSERT_EQ(extract().extracted, int(std::size(cases)));
    for (const auto& [recorded, expected] : cases) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(unpacked(QString::number(recorded, 8))).constData(), &status), 0);
        // The 07777 mask keeps the permission and special bits and leaves out the file type.
        EXPECT_EQ(status.st_mode & 07777, expected) << std::oct << recorded;
    }
}

TEST_F(ExtractZipTest, ArchiveThatCannotBeOpenedGivesLibzipsReason)
{
    ASSERT_TRUE(WriteTestFile(archive(), "this is not a zip archive at all"));
    const ZipResult corrupt = extract();
    // The error is libzip's own message for an archive it cannot open.
    EXPECT_EQ(corrupt.error, u"Not a zip archive"_qs);
    EXPECT_EQ(corrupt.extracted, 0);

    // A missing archive fails before anything is made, so the target folder is never created. An
    // empty callback is passed here.
    const ZipResult missing = ExtractZip(dir.filePath(u"missing.zip"_qs), dir.filePath(u"new"_qs), {});
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"new"_qs)));
}

TEST_F(ExtractZipTest, DamagedEntryStopsTheExtractionAfterTheGoodOnes)
{
    // The entries are stored uncompressed, so SPOILED-HERE appears as-is in the archive bytes.
    // Changing its first letter breaks that entry's CRC.
    ASSERT_TRUE(WriteTestZip(archive(), {{u"client/good.txt"_qs, "good", std::nullopt, true},
                                         {u"client/bad.txt"_qs, "SPOILED-HERE", std::nullopt, true},
                                         {u"client/after.txt"_qs, "after"}}));
    QByteArray bytes = ReadTestFile(archive());
    const qsizetype at = bytes.indexOf("SPOILED-HERE");
    ASSERT_GE(at, 0);
    bytes[at] = 's';
    ASSERT_TRUE(WriteTestFile(archive(), bytes));

    const ZipResult result = extract();
    EXPECT_EQ(result.error, u"CRC error"_qs);
    // The good entry before the damaged one is kept and counted. The damaged entry and every entry
    // after it are not written.
    EXPECT_EQ(result.extracted, 1);
    EXPECT_EQ(ReadTestFile(unpacked(u"client/good.txt"_qs)), "good");
    EXPECT_FALSE(QFileInfo::exists(unpacked(u"client/bad.txt"_qs)));
    EXPECT_FALSE(QFileInfo::exists(unpacked(u"client/after.txt"_qs)));
}

} // namespace
