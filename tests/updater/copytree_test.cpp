/*
 * Checks CopyTree, which copies a source folder over a target folder and calls a hook with each
 * target path before replacing it, and also checks BaseNameOf. The fixture puts source/ and
 * deep/target/ in a fresh temporary folder, so the target's parents do not exist until a copy
 * makes them. copy() passes ORVA_AutoUpdater as the updater's name and records every path the hook
 * is given in asked.
 */
#include "copytree.h"
#include "testzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Owner read, write and execute. ModeBits adds the group and other bits, so comparisons can mask
// off the user flags that Qt reports alongside the owner ones.
constexpr QFile::Permissions Executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions ModeBits = Executable | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

class CopyTreeTest : public testing::Test {
protected:
    // With no name these helpers give the folder paths that CopyTree itself receives.
    QString source(const QString& name = {}) const { return dir.filePath(u"source/"_qs + name); }
    QString target(const QString& name = {}) const { return dir.filePath(u"deep/target/"_qs + name); }

    bool copy()
    {
        return CopyTree(source(), target(), {{}, [this](const QString& name) { asked << name; }}, u"ORVA_AutoUpdater"_qs);
    }

    QTemporaryDir dir;
    QStringList asked;
};

// Without a source folder the copy reports failure and must not create the target either.
TEST_F(CopyTreeTest, MissingSourceCopiesNothing)
{
    EXPECT_FALSE(copy());
    EXPECT_FALSE(QFileInfo::exists(target()));
}

// One copy checks several rules at once: a.dll is replaced, kept.txt (only in the target)
// survives, a hidden file two levels down and an empty folder arrive, bin/tool keeps exactly its
// rwx r-x --- mode, and the working folder is unchanged afterwards.
TEST_F(CopyTreeTest, CopiesTheTreeReplacingFilesAndKeepingPermissions)
{
    ASSERT_TRUE(WriteTestFile(source(u"a.dll"_qs), "new a"));
    ASSERT_TRUE(WriteTestFile(source(u"bin/sub/.hidden"_qs), "hidden"));
    ASSERT_TRUE(WriteTestFile(source(u"bin/tool"_qs), "tool"));
    ASSERT_TRUE(QFile::setPermissions(source(u"bin/tool"_qs), Executable | QFile::ReadGroup | QFile::ExeGroup));
    ASSERT_TRUE(QDir().mkpath(source(u"empty"_qs)));
    ASSERT_TRUE(WriteTestFile(target(u"a.dll"_qs), "old a"));
    ASSERT_TRUE(WriteTestFile(target(u"kept.txt"_qs), "kept"));
    const QString workingFolder = QDir::currentPath();

    EXPECT_TRUE(copy());
    EXPECT_EQ(ReadTestFile(target(u"a.dll"_qs)), "new a");
    EXPECT_EQ(ReadTestFile(target(u"bin/sub/.hidden"_qs)), "hidden");
    EXPECT_EQ(ReadTestFile(target(u"kept.txt"_qs)), "kept");
    EXPECT_EQ(QFile::permissions(target(u"bin/tool"_qs)) & ModeBits, Executable | QFile::ReadGroup | QFile::ExeGroup);
    EXPECT_TRUE(QFileInfo(target(u"empty"_qs)).isDir());
    EXPECT_EQ(QDir::currentPath(), workingFolder);
}

TEST_F(CopyTreeTest, ProgramsButNotTheUpdaterItselfAreToldBeforeTheyAreReplaced)
{
    // Five files exist in both trees. a.exe and B.EXE are reported for their extension in either
    // case even without execute bits, and tool for its execute bits. readme.txt has neither.
    // orva_autoupdater, though executable, is skipped because it matches the updater's name
    // regardless of case.
    for (const QString& name : {u"a.exe"_qs, u"B.EXE"_qs, u"readme.txt"_qs, u"orva_autoupdater"_qs, u"tool"_qs}) {
        ASSERT_TRUE(WriteTestFile(source(name), "new"));
        ASSERT_TRUE(WriteTestFile(target(name), "old"));
        ASSERT_TRUE(QFile::setPermissions(source(name), name.contains(u'.') ? QFile::ReadOwner | QFile::WriteOwner : Executable));
    }
    QStringList stillOld;
    // The hook reads the target at the moment it is called; finding "old" there proves it runs
    // before the file is overwritten.
    CopyTree(source(), target(), {{}, [&](const QString& path) {
                                      asked << path;
                                      if (ReadTestFile(path) == "old") {
                                          stillOld << path;
                                      }
                                  }},
             u"ORVA_AutoUpdater"_qs);
    // The order of hook calls is not checked, so both lists are sorted first; uppercase B sorts
    // before lowercase a.
    asked.sort();
    stillOld.sort();
    EXPECT_EQ(asked, (QStringList{target(u"B.EXE"_qs), target(u"a.exe"_qs), target(u"tool"_qs)}));
    EXPECT_EQ(stillOld, asked);
    // The updater's own file is still replaced; only the hook call is left out for it.
    EXPECT_EQ(ReadTestFile(target(u"orva_autoupdater"_qs)), "new");
}

// A link to a file and a link to a folder outside the source are both left out, while the plain
// file beside them is copied, so nothing outside the tree reaches the target.
TEST_F(CopyTreeTest, LinksAreNotCopied)
{
    ASSERT_TRUE(WriteTestFile(dir.filePath(u"outside/secret.txt"_qs), "secret"));
    ASSERT_TRUE(WriteTestFile(source(u"plain.txt"_qs), "plain"));
    ASSERT_TRUE(QFile::link(dir.filePath(u"outside/secret.txt"_qs), source(u"file-link"_qs)));
    ASSERT_TRUE(QFile::link(dir.filePath(u"outside"_qs), source(u"folder-link"_qs)));

    EXPECT_TRUE(copy());
    EXPECT_EQ(ReadTestFile(target(u"plain.txt"_qs)), "plain");
    EXPECT_FALSE(QFileInfo::exists(target(u"file-link"_qs)));
    EXPECT_FALSE(QFileInfo::exists(target(u"folder-link"_qs)));
}

// Only the final extension goes and letter case is kept: client.v2.zip gives client.v2, and a name
// with no dot comes back whole.
TEST(BaseNameOf, DropsFolderAndLastExtension)
{
    const std::pair<QString, QString> cases[] = {
        {u"client.zip"_qs, u"client"_qs},
        {u"sub/dir/Client.ZIP"_qs, u"Client"_qs},
        {u"/abs/client.v2.zip"_qs, u"client.v2"_qs},
        {u"noext"_qs, u"noext"_qs},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(BaseNameOf(path), expected) << path.toStdString();
    }
}

} // namespace
