/*
 * Tests DeleteDirectoryTree against real files in a temporary folder. It must remove a nested tree
 * along with the folder itself. It must remove links inside the tree without following them. It
 * must refuse empty, blank, root-like, linked, plain-file and missing paths without deleting
 * anything.
 */
#include "directorytree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates a one-byte file; the QFile closes the file when it goes out of scope.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class DeleteDirectoryTreeTest : public testing::Test {
protected:
    // Builds paths under the scratch folder, which QTemporaryDir removes along with the fixture.
    QString at(const QString& relative) const { return QDir(scratch.path()).filePath(relative); }

    QTemporaryDir scratch;
};

TEST_F(DeleteDirectoryTreeTest, DeletesNestedTreeAndTheFolderItself)
{
    ASSERT_TRUE(QDir().mkpath(at(u"tree/a/b"_qs)));
    touch(at(u"tree/top.txt"_qs));
    touch(at(u"tree/a/b/deep.txt"_qs));

    EXPECT_TRUE(DeleteDirectoryTree(at(u"tree"_qs)));
    EXPECT_FALSE(QFileInfo::exists(at(u"tree"_qs)));
}

TEST_F(DeleteDirectoryTreeTest, NeverFollowsLinksOutOfTheTree)
{
    ASSERT_TRUE(QDir().mkpath(at(u"outside"_qs)));
    touch(at(u"outside/keep.txt"_qs));
    ASSERT_TRUE(QDir().mkpath(at(u"tree"_qs)));
    // One link points at a folder outside the tree and one at a file there. Both links must go
    // with the tree while their targets stay.
    ASSERT_TRUE(QFile::link(at(u"outside"_qs), at(u"tree/link"_qs)));
    ASSERT_TRUE(QFile::link(at(u"outside/keep.txt"_qs), at(u"tree/file-link"_qs)));

    EXPECT_TRUE(DeleteDirectoryTree(at(u"tree"_qs)));
    EXPECT_FALSE(QFileInfo::exists(at(u"tree"_qs)));
    EXPECT_TRUE(QFileInfo::exists(at(u"outside/keep.txt"_qs)));
}

TEST_F(DeleteDirectoryTreeTest, RefusesWhatIsNoRealDirectory)
{
    ASSERT_TRUE(QDir().mkpath(at(u"target"_qs)));
    touch(at(u"target/keep.txt"_qs));
    ASSERT_TRUE(QFile::link(at(u"target"_qs), at(u"link"_qs)));
    touch(at(u"file.txt"_qs));

    // "/tmp/.." reaches the root through a parent step. The link points at a real folder whose
    // file must survive the refusal.
    for (const QString& refused : {QString(), u"  "_qs, u"/"_qs, u"/tmp/.."_qs, at(u"link"_qs), at(u"file.txt"_qs),
                                   at(u"missing"_qs)}) {
        EXPECT_FALSE(DeleteDirectoryTree(refused)) << refused.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(at(u"target/keep.txt"_qs)));
    EXPECT_TRUE(QFileInfo::exists(at(u"file.txt"_qs)));
}

} // namespace
