/*
 * Runs UpdateInstallation::Install over a temporary tree. updater/ holds the updater, with
 * downloads under updater/update/; old/ is the installed program; new/ receives unpacked archives.
 * The fixture turns names and SHA-256 hashes into manifest entries and supplies InstallActions
 * that only record: logs, waits, starts and opens go into lists, each event pump bumps a counter,
 * and kill records the path and runs its waiting callback once. Errors are collected and any
 * question fails the test, so each test checks files, logs, calls and kills afterwards.
 */
#include "copytree.h"
#include "gbk.h"
#include "installation.h"
#include "testzip.h"
#include "updaterprompts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records each error with its caption; any question fails the test, since no case here expects
// one.
class RecordingPrompts final : public UpdaterPrompts {
public:
    void error(const QString& text, const QString& caption) override { errors.emplace_back(text, caption); }
    bool ask(const QString& text, const QString&) override
    {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }

    std::vector<std::pair<QString, QString>> errors;
};

class UpdateInstallationTest : public testing::Test {
protected:
    QString updater(const QString& name = {}) const { return root.filePath(u"updater/"_qs + name); }
    QString download(const QString& name) const { return updater(u"update/"_qs + name); }
    QString program(const QString& name = {}) const { return root.filePath(u"old/"_qs + name); }
    QString unpacked(const QString& name) const { return root.filePath(u"new/"_qs + name); }

    // Settings go into the program folder's ORVA_AutoUpdater.ini as GBK bytes, so non-ASCII values
    // such as 手册.pdf must survive that encoding.
    void writeSettings(const QString& text) const
    {
        ASSERT_TRUE(WriteTestFile(program(u"ORVA_AutoUpdater.ini"_qs), Gbk::encode(text)));
    }

    // Names with their hashes.
    void install(const std::vector<std::pair<QString, QString>>& names)
    {
        std::vector<ManifestFile> files;
        for (const auto& [name, sha256] : names) {
            // The middle field stays empty. A file given an empty hash is installed without a
            // checksum check, as the archive tests below show.
            files.push_back({name, {}, sha256});
        }
        InstallActions actions;
        actions.log = [this](const QString& line) { logs << line; };
        actions.wait = [this](int ms) { calls << QStringLiteral("wait %1").arg(ms); };
        actions.start = [this](const QString& path, const QString& folder) {
            calls << QStringLiteral("start %1 in %2").arg(path, folder);
            return true;
        };
        actions.open = [this](const QString& path) { calls << QStringLiteral("open %1").arg(path); };
        actions.pump = [this] { ++pumps; };
        // Kill reports success and runs whileWaiting once, which the pump count in the first test
        // relies on.
        actions.kill = [this](const QString& path, const std::function<void()>& whileWaiting) {
            killed << path;
            whileWaiting();
            return true;
        };
        // The folders as the settings give them, with and without a closing slash.
        UpdateInstallation installation({updater(), program(), root.filePath(u"new"_qs)}, std::move(files), prompts,
                                        std::move(actions));
        installation.Install();
    }

    QTemporaryDir root;
    RecordingPrompts prompts;
    QStringList logs;
    QStringList calls;
    QStringList killed;
    int pumps = 0;
};

// client.zip's top folder is client, matching its base name. The archive is moved up out of
// update/, unpacked into new/client, and copied into the program with client/ dropped from each
// path. Only x.exe is handed to kill; a.dll is not a program.
TEST_F(UpdateInstallationTest, ArchiveNamedLikeItsTopFolderIsUnpackedIntoTheProgram)
{
    ASSERT_TRUE(WriteTestZip(download(u"client.zip"_qs), {{u"client/bin/x.exe"_qs, "x"}, {u"client/a.dll"_qs, "a"}}));
    install({{u"client.zip"_qs, {}}});

    EXPECT_TRUE(QFileInfo::exists(updater(u"client.zip"_qs)));
    EXPECT_FALSE(QFileInfo::exists(download(u"client.zip"_qs)));
    EXPECT_EQ(ReadTestFile(unpacked(u"client/bin/x.exe"_qs)), "x");
    EXPECT_EQ(ReadTestFile(unpacked(u"client/a.dll"_qs)), "a");
    EXPECT_EQ(ReadTestFile(program(u"bin/x.exe"_qs)), "x");
    EXPECT_EQ(ReadTestFile(program(u"a.dll"_qs)), "a");
    EXPECT_EQ(killed, QStringList{QDir(program()).filePath(u"bin/x.exe"_qs)});
    EXPECT_TRUE(logs.isEmpty()) << logs.join(u'\n').toStdString();
    EXPECT_TRUE(prompts.errors.empty());
    // The window's events ran before the file, each of the archive's two entries, each of the
    // two files copied and while the program ended.
    EXPECT_EQ(pumps, 6);
}

// other.zip's top folder does not match its name. It is still moved and unpacked into new/, but
// nothing reaches the program folder, which is never created. The plain file moves from update/ to
// the updater folder.
TEST_F(UpdateInstallationTest, OtherArchivesAndPlainFilesStayWithTheUpdater)
{
    ASSERT_TRUE(WriteTestZip(download(u"other.zip"_qs), {{u"client/a.dll"_qs, "a"}}));
    ASSERT_TRUE(WriteTestFile(download(u"readme.txt"_qs), "read me"));
    install({{u"other.zip"_qs, {}}, {u"readme.txt"_qs, {}}});

    EXPECT_TRUE(QFileInfo::exists(updater(u"other.zip"_qs)));
    EXPECT_EQ(ReadTestFile(updater(u"readme.txt"_qs)), "read me");
    EXPECT_FALSE(QFileInfo::exists(download(u"readme.txt"_qs)));
    EXPECT_EQ(ReadTestFile(unpacked(u"client/a.dll"_qs)), "a");
    EXPECT_FALSE(QFileInfo::exists(program()));
}

TEST_F(UpdateInstallationTest, TheUpdatersOwnProgramIsReplacedWithoutEndingIt)
{
    // The updater's own executable arrives with mode 0100755, a regular rwxr-xr-x file. It is
    // replaced, keeps its execute bit and is never passed to kill, unlike y.exe.
    ASSERT_TRUE(WriteTestZip(download(u"client.zip"_qs), {{u"client/"_qs + OwnExecutableName(), "me", 0100755},
                                                          {u"client/y.exe"_qs, "y"}}));
    install({{u"client.zip"_qs, {}}});

    EXPECT_EQ(ReadTestFile(program(OwnExecutableName())), "me");
    EXPECT_TRUE(QFileInfo(program(OwnExecutableName())).isExecutable());
    EXPECT_EQ(killed, QStringList{QDir(program()).filePath(u"y.exe"_qs)});
}

// With no download in update/, the archive already in the updater folder from an earlier run is
// neither unpacked nor installed.
TEST_F(UpdateInstallationTest, MissingDownloadLeavesTheEarlierArchiveAlone)
{
    ASSERT_TRUE(WriteTestZip(updater(u"client.zip"_qs), {{u"client/a.dll"_qs, "earlier"}}));
    install({{u"client.zip"_qs, {}}});

    EXPECT_TRUE(QFileInfo::exists(updater(u"client.zip"_qs)));
    EXPECT_FALSE(QFileInfo::exists(unpacked(u"client"_qs)));
    EXPECT_FALSE(QFileInfo::exists(program(u"a.dll"_qs)));
}

TEST_F(UpdateInstallationTest, FilesAreInstalledOnlyWithTheirChecksum)
{
    const QByteArray right = "right";
    ASSERT_TRUE(WriteTestFile(download(u"a.txt"_qs), right));
    ASSERT_TRUE(WriteTestFile(download(u"b.txt"_qs), "tampered"));
    const QString sha256 = QString::fromLatin1(QCryptographicHash::hash(right, QCryptographicHash::Sha256).toHex());
    // The hash comparison ignores letter case, so a.txt passes with uppercase hex. b.txt fails,
    // stays untouched in update/ and produces exactly one log line.
    install({{u"a.txt"_qs, sha256.toUpper()}, {u"b.txt"_qs, sha256}});

    EXPECT_EQ(ReadTestFile(updater(u"a.txt"_qs)), right);
    EXPECT_FALSE(QFileInfo::exists(updater(u"b.txt"_qs)));
    EXPECT_EQ(ReadTestFile(download(u"b.txt"_qs)), "tampered");
    EXPECT_EQ(logs, QStringList{u"b.txt 文件校验失败，不安装"_qs});
}

TEST_F(UpdateInstallationTest, UnsafeNamesAndEntriesTouchNothingOutside)
{
    const QString absolute = root.filePath(u"absolute.txt"_qs);
    // One entry climbs out with .. and one has an absolute path. Both are logged and skipped,
    // while client/ok.txt is still installed.
    ASSERT_TRUE(WriteTestZip(download(u"client.zip"_qs), {{u"client/../../evil.txt"_qs, "evil"}, {absolute, "evil"},
                                                          {u"client/ok.txt"_qs, "ok"}}));
    // Where "update/../evil.zip" leads, with a backup folder that would take its copy.
    ASSERT_TRUE(WriteTestFile(updater(u"evil.zip"_qs), "not a download"));
    ASSERT_TRUE(QDir().mkpath(updater(u"backup"_qs)));
    // The manifest name ../evil.zip is refused before anything is moved or backed up. The log
    // lists it first, then the bad entries in archive order.
    install({{u"../evil.zip"_qs, {}}, {u"client.zip"_qs, {}}});

    EXPECT_EQ(logs, (QStringList{u"../evil.zip 文件名不安全，跳过"_qs, u"client.zip: client/../../evil.txt 路径不安全，跳过"_qs,
                                 QStringLiteral("client.zip: %1 路径不安全，跳过").arg(absolute)}));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(u"evil.txt"_qs)));
    EXPECT_FALSE(QFileInfo::exists(absolute));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(u"evil.zip"_qs)));
    EXPECT_FALSE(QFileInfo::exists(updater(u"evil.zip.bak"_qs)));
    EXPECT_EQ(ReadTestFile(updater(u"evil.zip"_qs)), "not a download");
    EXPECT_EQ(ReadTestFile(program(u"ok.txt"_qs)), "ok");
}

TEST_F(UpdateInstallationTest, FilesAlreadyUnpackedAreNotOverwritten)
{
    // Unpacking does not overwrite a file already in new/, and the program receives that earlier
    // file; b.dll, new to the folder, arrives as packed.
    ASSERT_TRUE(WriteTestFile(unpacked(u"client/a.dll"_qs), "earlier"));
    ASSERT_TRUE(WriteTestZip(download(u"client.zip"_qs), {{u"client/a.dll"_qs, "a"}, {u"client/b.dll"_qs, "b"}}));
    install({{u"client.zip"_qs, {}}});

    EXPECT_EQ(ReadTestFile(unpacked(u"client/a.dll"_qs)), "earlier");
    EXPECT_EQ(ReadTestFile(program(u"a.dll"_qs)), "earlier");
    EXPECT_EQ(ReadTestFile(program(u"b.dll"_qs)), "b");
}

TEST_F(UpdateInstallationTest, BrokenArchiveIsReportedAndTheNextFileStillInstalled)
{
    // 4096 filler bytes are no zip. The failure is shown as an error with its reason and caption,
    // and the next manifest file is still installed.
    ASSERT_TRUE(WriteTestFile(download(u"client.zip"_qs), QByteArray(4096, '\x5a')));
    ASSERT_TRUE(WriteTestFile(download(u"next.txt"_qs), "next"));
    install({{u"client.zip"_qs, {}}, {u"next.txt"_qs, {}}});

    const std::vector<std::pair<QString, QString>> expected = {{u"解压失败！ 失败原因：Not a zip archive "_qs, u"错误"_qs}};
    EXPECT_EQ(prompts.errors, expected);
    EXPECT_EQ(ReadTestFile(updater(u"next.txt"_qs)), "next");
    EXPECT_FALSE(QFileInfo::exists(program()));
}

TEST_F(UpdateInstallationTest, PreviousFilesAreBackedUpIntoAnExistingBackupFolder)
{
    for (const QString& name : {u"a.txt"_qs, u"sub/b.txt"_qs}) {
        ASSERT_TRUE(WriteTestFile(updater(name), "previous"));
        ASSERT_TRUE(WriteTestFile(download(name), "new"));
    }
    ASSERT_TRUE(WriteTestFile(download(u"c.txt"_qs), "new"));
    ASSERT_TRUE(WriteTestFile(updater(u"backup/a.txt.bak"_qs), "older"));
    install({{u"a.txt"_qs, {}}, {u"sub/b.txt"_qs, {}}, {u"c.txt"_qs, {}}});

    EXPECT_EQ(ReadTestFile(updater(u"backup/a.txt.bak"_qs)), "previous");
    EXPECT_FALSE(QFileInfo::exists(updater(u"backup/sub"_qs)));
    EXPECT_FALSE(QFileInfo::exists(updater(u"backup/c.txt.bak"_qs)));
    EXPECT_EQ(ReadTestFile(updater(u"a.txt"_qs)), "new");
    EXPECT_EQ(ReadTestFile(updater(u"sub/b.txt"_qs)), "new");
}

// Backups go only into a backup folder that already exists; none is created.
TEST_F(UpdateInstallationTest, WithoutABackupFolderNoBackupIsMade)
{
    ASSERT_TRUE(WriteTestFile(updater(u"a.txt"_qs), "previous"));
    ASSERT_TRUE(WriteTestFile(download(u"a.txt"_qs), "new"));
    install({{u"a.txt"_qs, {}}});

    EXPECT_FALSE(QFileInfo::exists(updater(u"backup"_qs)));
    EXPECT_EQ(ReadTestFile(updater(u"a.txt"_qs)), "new");
}

TEST_F(UpdateInstallationTest, BatchFilesRunInOrderBeforeTheProgramStarts)
{
    ASSERT_TRUE(WriteTestFile(program(u"monitor_client"_qs), "program"));
    ASSERT_TRUE(QFile::setPermissions(program(u"monitor_client"_qs), QFile::ReadOwner | QFile::ExeOwner));
    // Batch files run in the order they appear in [update_batfiles], not by key, so b2's second.sh
    // comes before b1's sub\first.bat, each followed by a 2500 ms wait. The backslash becomes a
    // slash, ..\evil.bat is refused with a log line, [other] is not read, and the program named by
    // exe starts last.
    writeSettings(u"[setup]\r\nexe=monitor_client\r\n[update_batfiles]\r\nb2=second.sh\r\nb1=sub\\first.bat\r\n"
                  u"b3=..\\evil.bat\r\n[other]\r\nb4=other.bat\r\n"_qs);
    install({});

    // Programs start with the program folder as their working folder, given without its trailing
    // slash.
    const QString in = program().chopped(1);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("start %1 in %2").arg(program(u"second.sh"_qs), in), u"wait 2500"_qs,
                                  QStringLiteral("start %1 in %2").arg(program(u"sub/first.bat"_qs), in),
                                  u"wait 2500"_qs,
                                  QStringLiteral("start %1 in %2").arg(program(u"monitor_client"_qs), in)}));
    EXPECT_EQ(logs, QStringList{u"..\\evil.bat 路径不安全，不执行"_qs});
}

TEST_F(UpdateInstallationTest, RestartStartsTheProgramOrOpensWhatTheSettingsName)
{
    ASSERT_TRUE(WriteTestFile(program(u"monitor_client"_qs), "program"));
    ASSERT_TRUE(QFile::setPermissions(program(u"monitor_client"_qs), QFile::ReadOwner | QFile::ExeOwner));
    ASSERT_TRUE(WriteTestFile(program(u"手册.pdf"_qs), "manual"));
    const QString in = program().chopped(1);
    // An executable named by exe is started. A file that is not executable, or does not exist, is
    // opened by its path. With no exe, the program folder is opened.
    const std::pair<QString, QString> cases[] = {
        {u"exe=monitor_client"_qs, QStringLiteral("start %1 in %2").arg(program(u"monitor_client"_qs), in)},
        {u"exe=手册.pdf"_qs, QStringLiteral("open %1").arg(program(u"手册.pdf"_qs))},
        {u"exe=missing"_qs, QStringLiteral("open %1").arg(program(u"missing"_qs))},
        {u"port=80"_qs, QStringLiteral("open %1").arg(in)},
    };
    for (const auto& [line, expected] : cases) {
        writeSettings(u"[setup]\r\n"_qs + line + u"\r\n"_qs);
        // Only calls is cleared per case; each case overwrites the settings file with fresh ones.
        calls.clear();
        install({});
        EXPECT_EQ(calls, QStringList{expected}) << line.toStdString();
    }
}

// A program named outside its folder is logged, and nothing is started or opened, not even the
// folder.
TEST_F(UpdateInstallationTest, ProgramNamedOutsideItsFolderIsNeitherStartedNorOpened)
{
    writeSettings(u"[setup]\r\nexe=..\\elsewhere\\x\r\n"_qs);
    install({});
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u'\n').toStdString();
    EXPECT_EQ(logs, QStringList{u"..\\elsewhere\\x 路径不安全，不执行"_qs});
}

} // namespace
