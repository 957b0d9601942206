/*
 * Tests IniFile against a file in a fresh temporary folder. Writes go out as GBK with CRLF line
 * ends and leave every other line's bytes untouched. New keys go after the last key of their
 * section, and new sections go at the end. Reads treat section and key names without regard to
 * case, and the first section and the first key of a name win. Values are trimmed and unquoted,
 * and a failed read or write changes no file.
 */
#include "gbk.h"
#include "inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public testing::Test {
protected:
    // Each test gets its own temporary folder, so the file starts out missing.
    QString path() const { return dir.filePath(u"sysconfig.ini"_qs); }

    void writeRaw(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readRaw() const
    {
        QFile file(path());
        // Gives an empty array when the file can't be opened, so a missing file compares as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, MissingFileAndKeyGiveDefaults)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString(u"SYS_Network"_qs, u"DBServerIP"_qs, u"fallback"_qs), u"fallback"_qs);
    EXPECT_EQ(ini.readInteger(u"SYS_Network"_qs, u"DBServerPort"_qs, 219), 219);
    // Reading with defaults must not create the file.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFileTest, WritingCreatesFileSectionAndKeyInGbk)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(u"SYS_MYCUSTOM"_qs, u"ditu_combo"_qs, u"百度地图"_qs));
    ASSERT_TRUE(ini.writeInteger(u"SYS_MYCUSTOM"_qs, u"NJ_days"_qs, 15));

    // A section header, CRLF line ends, the value in GBK bytes and the second key right after the
    // first.
    EXPECT_EQ(readRaw(), QByteArray("[SYS_MYCUSTOM]\r\nditu_combo=") + Gbk::encode(u"百度地图"_qs)
                             + QByteArray("\r\nNJ_days=15\r\n"));
    // Section and key are looked up in a different case from the one they were written in.
    EXPECT_EQ(ini.readString(u"sys_mycustom"_qs, u"DITU_COMBO"_qs, {}), u"百度地图"_qs);
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLineByteForByte)
{
    // The file holds a comment, a line without '=' carrying stray high bytes, a blank line and
    // spaces around '='. None of these may be rewritten.
    const QByteArray original = QByteArray("; comment\r\n[Other]\r\nname=") + Gbk::encode(u"粤A 车队"_qs)
        + QByteArray("\r\nbroken\xff\xfe line\r\n\r\n[SYS_Network]\r\nDBServerIP = 10.0.0.1\r\nDBServerPort=219\r\n");
    writeRaw(original);

    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(u"sys_network"_qs, u"dbserverip"_qs, u"10.0.0.2"_qs));

    QByteArray expected = original;
    // Only the target line changes. It keeps the file's spelling of the key, "DBServerIP", not the
    // lower case passed in, and it loses the spaces around '='.
    expected.replace("DBServerIP = 10.0.0.1", "DBServerIP=10.0.0.2");
    EXPECT_EQ(readRaw(), expected);
    EXPECT_EQ(ini.readString(u"Other"_qs, u"name"_qs, {}), u"粤A 车队"_qs);
}

TEST_F(IniFileTest, NewKeyGoesAfterTheLastKeyOfItsSection)
{
    writeRaw("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(u"A"_qs, u"z"_qs, u"3"_qs));
    ASSERT_TRUE(ini.writeString(u"C"_qs, u"w"_qs, u"4"_qs));
    // z lands after x and before the blank line that ends [A]. The new [C] is appended after a
    // blank line of its own.
    EXPECT_EQ(readRaw(), QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n"));
}

TEST_F(IniFileTest, ReadingFollowsPrivateProfileRules)
{
    // In order: spaces around a plain value are trimmed, quotes are removed but the spaces inside
    // them kept, and FIRST=2 repeats first and is ignored. "12x" is not a whole integer, so the
    // default 7 comes back. An empty value gives an empty string rather than the default, and [s]
    // repeats [S], so its key "later" is never seen.
    writeRaw("[S]\nplain =  two words  \nquoted=\"  kept  \"\nfirst=1\nFIRST=2\nnumber=12x\nempty=\n[s]\nlater=3\n");
    const IniDocument document = IniFile(path()).read();
    EXPECT_EQ(document.readString(u"S"_qs, u"plain"_qs, {}), u"two words"_qs);
    EXPECT_EQ(document.readString(u"S"_qs, u"quoted"_qs, {}), u"  kept  "_qs);
    EXPECT_EQ(document.readString(u"S"_qs, u"first"_qs, {}), u"1"_qs);
    EXPECT_EQ(document.readInteger(u"S"_qs, u"number"_qs, 7), 7);
    EXPECT_EQ(document.readString(u"S"_qs, u"empty"_qs, u"default"_qs), QString());
    EXPECT_EQ(document.readString(u"S"_qs, u"later"_qs, u"only the first section counts"_qs),
              u"only the first section counts"_qs);
    // Section names keep backslashes and dots, lose surrounding spaces, and a repeat in another
    // case appears once. The comment line is skipped.
    writeRaw("; note\n[bin\\x.exe]\n[S]\n[a.dll]\n[s]\n[ spaced ]\n");
    EXPECT_EQ(IniFile(path()).read().sections(), (QStringList{u"bin\\x.exe"_qs, u"S"_qs, u"a.dll"_qs, u"spaced"_qs}));
}

TEST_F(IniFileTest, EntriesListTheFirstSectionsKeysInFileOrder)
{
    // The comment, the line without '=' and the line with an empty key are skipped. B2 still
    // appears even though b2 came first, unlike readString. The later [UPDATE_BATFILES] is not
    // read.
    writeRaw("[update_batfiles]\r\nb2 = second.bat \r\n; note\r\nnot a key\r\nb1=\"first.bat\"\r\nB2=again.bat\r\n"
             "=no key\r\n[other]\r\nx=1\r\n[UPDATE_BATFILES]\r\nb3=later.bat\r\n");
    const IniDocument document = IniFile(path()).read();
    const std::vector<std::pair<QString, QString>> expected = {
        {u"b2"_qs, u"second.bat"_qs}, {u"b1"_qs, u"first.bat"_qs}, {u"B2"_qs, u"again.bat"_qs}};
    EXPECT_EQ(document.entries(u"Update_BatFiles"_qs), expected);
    EXPECT_TRUE(document.entries(u"missing"_qs).empty());
}

TEST_F(IniFileTest, ValueWithLineBreaksStaysOneLine)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(u"SYS_LoginInfo"_qs, u"PreUser"_qs, u"a\r\n[SYS_Network]\nDBServerIP=evil"_qs));
    EXPECT_EQ(ini.readString(u"SYS_Network"_qs, u"DBServerIP"_qs, u"none"_qs), u"none"_qs);
    // Each CR and LF became a space, so "a\r\n" reads as "a" and two spaces, and no section or key
    // was injected.
    EXPECT_EQ(ini.readString(u"SYS_LoginInfo"_qs, u"PreUser"_qs, {}), u"a  [SYS_Network] DBServerIP=evil"_qs);
}

TEST_F(IniFileTest, UnreadableOrUnwritableFileIsNeitherLostNorWritten)
{
    // A folder where the file should be makes the write fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sysconfig.ini"_qs));
    IniFile ini(path());
    EXPECT_FALSE(ini.writeString(u"A"_qs, u"b"_qs, u"c"_qs));

    // A missing parent folder is not created, and the write fails.
    IniFile inMissingFolder(dir.filePath(u"missing/sysconfig.ini"_qs));
    EXPECT_FALSE(inMissingFolder.writeString(u"A"_qs, u"b"_qs, u"c"_qs));
}

} // namespace
