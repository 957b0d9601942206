#include "pumpuntil.h"
#include "scriptedprompter.h"
#include "signinflow.h"
#include "updaterhandover.h"

#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RememberUser, MovesTheTypedNameToTheFront)
{
    // Each case is remembered list, typed name and expected list. The typed name goes to the front
    // and replaces an entry that differs only in case, as "Admin" replaces "admin". An empty list
    // yields just the name. A name with outer spaces or a comma is stored quoted, and an already
    // quoted entry keeps its quotes when moved back.
    const std::tuple<QString, QString, QString> cases[] = {
        {QString(), u"admin"_qs, u"admin"_qs},
        {u"a,b,admin"_qs, u"Admin"_qs, u"Admin,a,b"_qs},
        {u"a,b"_qs, u"b"_qs, u"b,a"_qs},
        {u"x"_qs, u" bob "_qs, u"\" bob \",x"_qs},
        {u"x"_qs, u"o,k"_qs, u"\"o,k\",x"_qs},
        {u"\"o,k\",x"_qs, u"x"_qs, u"x,\"o,k\""_qs},
    };
    for (const auto& [before, typed, after] : cases) {
        EXPECT_EQ(RememberUser(before, typed), after) << before.toStdString() << " + " << typed.toStdString();
    }
}

class UpdaterHandOverTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(u"program"_qs));
        program = root.filePath(u"program"_qs);
    }

    void installFakeUpdater()
    {
        QFile updater(program + u'/' + UpdaterHandOver::UpdaterName());
        ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
        // The script only marks the folder it was run from, so the test can tell that the copy in
        // the working directory ran and not the one in the program folder.
        updater.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
        updater.close();
        updater.setPermissions(updater.permissions() | QFileDevice::ExeOwner);
        // The port written here must reach the copied settings, as checked at the end of the first
        // test.
        ASSERT_TRUE(IniFile(program + u"/ORVA_AutoUpdater.ini"_qs).writeString(u"setup"_qs, u"port"_qs, u"80"_qs));
    }

    QTemporaryDir root;
    QString program;
    ScriptedPrompter prompter;
};

TEST_F(UpdaterHandOverTest, StartsACopyInAFreshWorkingDirectory)
{
    installFakeUpdater();
    // An existing working directory with leftover content, used to show that the hand-over empties
    // it first.
    const QString working = root.filePath(u"orva_updated_dir"_qs);
    ASSERT_TRUE(QDir().mkpath(working + u"/old"_qs));
    EXPECT_EQ(UpdaterHandOver::WorkingDirectory(program), working);

    UpdaterHandOver handOver(program, prompter, UpdaterHandOver::StartProcess);
    ASSERT_TRUE(handOver.Run());
    EXPECT_TRUE(PumpUntil([&] { return QFile::exists(working + u"/started"_qs); }));
    EXPECT_FALSE(QFile::exists(working + u"/old"_qs));
    EXPECT_TRUE(QFileInfo(working + u"/update"_qs).isDir());
    const IniFile settings(working + u"/ORVA_AutoUpdater.ini"_qs);
    // Both recorded directories end with a slash.
    EXPECT_EQ(settings.readString(u"update_setup"_qs, u"old_dir"_qs, {}), program + u'/');
    EXPECT_EQ(settings.readString(u"update_setup"_qs, u"new_dir"_qs, {}), working + u'/');
    EXPECT_EQ(settings.readString(u"setup"_qs, u"port"_qs, {}), u"80"_qs);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(UpdaterHandOverTest, NeverWorksThroughALink)
{
    installFakeUpdater();
    ASSERT_TRUE(QDir().mkpath(root.filePath(u"elsewhere"_qs)));
    QFile keep(root.filePath(u"elsewhere/keep"_qs));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QFile::link(root.filePath(u"elsewhere"_qs), root.filePath(u"orva_updated_dir"_qs)));

    // The launcher does nothing and reports success, so this test checks only what happens to the
    // files.
    UpdaterHandOver handOver(program, prompter, [](const QString&, const QString&) { return true; });
    ASSERT_TRUE(handOver.Run());
    // The link's target keeps its content and gets no settings file, and the link itself is
    // replaced by a real directory.
    EXPECT_TRUE(QFile::exists(root.filePath(u"elsewhere/keep"_qs)));
    EXPECT_FALSE(QFileInfo(root.filePath(u"orva_updated_dir"_qs)).isSymLink());
    EXPECT_FALSE(QFile::exists(root.filePath(u"elsewhere/ORVA_AutoUpdater.ini"_qs)));
}

TEST_F(UpdaterHandOverTest, MissingUpdaterIsReported)
{
    // No fake updater is installed here, so Run finds nothing to start.
    UpdaterHandOver handOver(program, prompter, [](const QString&, const QString&) { return true; });
    EXPECT_FALSE(handOver.Run());
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, u"系统更新程序不存在,不能更新,请联系管理员!!!  "_qs);
    EXPECT_EQ(prompter.prompts()[0].caption, u"提示"_qs);
}

} // namespace
