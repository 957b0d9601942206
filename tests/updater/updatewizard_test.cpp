/*
 * Drives UpdateWizard against an in-process update server and temporary updater and program
 * folders, checking what it fetches, logs and prompts and what it hands to the install callback.
 * Each test fills UpdateServer's pages with a manifest and files, builds a wizard from the
 * settings written in SetUp, and steps it with button clicks. Results are read right after each
 * click, so the wizard finishes its pass inside the click, pumping the events that serve the
 * sockets. Prompts are recorded by ScriptedUpdaterPrompts, and log text is gathered from the
 * logged signal.
 */
#include "inifile.h"
#include "manifestsource.h"
#include "scriptedhttpserver.h"
#include "scriptedupdaterprompts.h"
#include "updatewizard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <sodium.h>

namespace {

using Mark = UpdateWizard::Mark;

// Returns size bytes all equal to fill, so a file's length and origin can be checked by comparing
// contents, for example half of a file against content('b', 1000).
QByteArray content(char fill, qsizetype size)
{
    return QByteArray(size, fill);
}

// Gives the hex SHA-256 in lower case, the form written to the manifest's sha256 key; one test
// upper-cases it to show that case does not matter.
QString hashOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// An update server: the manifest page and the files, each answering HEAD and ranged GETs.
class UpdateServer {
public:
    // The script forwards to answer, which reads pages and slow when each request arrives, so
    // tests may change them after the server is built.
    UpdateServer()
        : server([this](const QByteArray& request) { return answer(request); })
    {
    }

    ScriptedHttpServer::Answer answer(const QByteArray& request)
    {
        // The path is the second word of the request line with the "/update/" prefix cut off by
        // length alone, so "GET /update/bin\new.exe HTTP/1.1" gives "bin\new.exe".
        const QByteArray path = request.split(' ').value(1).mid(QByteArrayLiteral("/update/").size());
        // Unknown paths answer 404 and close the connection; this includes update.htm.sig when no
        // signature is served.
        if (!pages.contains(path)) {
            return {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", true};
        }
        const QByteArray& file = pages[path];
        // HEAD gets only the length, and the connection stays open.
        if (request.startsWith("HEAD ")) {
            return {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(file.size()) + "\r\n\r\n"};
        }
        // A GET without a range header gets the whole file as a closing 200; a GET with one gets a
        // 206 running from the start offset to the end.
        const QRegularExpressionMatch range = QRegularExpression(QStringLiteral("RANGE: bytes=(\\d+)-")).match(QString::fromLatin1(request));
        if (!range.hasMatch()) {
            return ScriptedHttpServer::ok(file);
        }
        // For a 2000-byte file and start 1000, rest holds 1000 bytes and the header reads bytes
        // 1000-1999/2000.
        const qint64 start = range.captured(1).toLongLong();
        const QByteArray rest = file.mid(start);
        const QByteArray head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(start) + "-"
            + QByteArray::number(file.size() - 1) + "/" + QByteArray::number(file.size()) + "\r\nContent-Length: "
            + QByteArray::number(rest.size()) + "\r\n\r\n";
        // A slow file sends its first half and holds back the rest for a while.
        if (slow.contains(path)) {
            // The first half goes out at once. ScriptedHttpServer sends the second half about 100
            // ms later and leaves the connection open, so a 2000-byte b.dll requested from 0
            // delivers 1000 bytes first.
            return {head + rest.left(rest.size() / 2), false, rest.mid(rest.size() / 2)};
        }
        return {head + rest};
    }

    // Server contents keyed by the path after /update/; serve stores the manifest under
    // update.htm.
    QHash<QByteArray, QByteArray> pages;
    // Paths whose ranged GETs hold back the second half of their answer.
    QSet<QByteArray> slow;
    // Declared after pages and slow, so both already exist when the server is built with the
    // script that reads them.
    ScriptedHttpServer server;
};

// Each test gets a fresh site, temporary updater and program folders, recorded prompts, the joined
// log and the list given to the install callback.
class UpdateWizardTest : public testing::Test {
protected:
    void SetUp() override
    {
        // SetUp writes the port, SubSys and two servers into the updater settings. The first
        // server is the local site, written without a trailing slash; the second is an address
        // these tests never reach.
        ASSERT_TRUE(QDir().mkpath(updater.filePath(u"update"_qs)));
        IniFile ini(updater.filePath(u"ORVA_AutoUpdater.ini"_qs));
        ini.writeString(u"setup", u"port", QString::number(site.server.port()));
        ini.writeString(u"setup", u"SubSys", u"update"_qs);
        ini.writeString(u"update", u"本地服务器", QStringLiteral("http://127.0.0.1:%1/update").arg(site.server.port()));
        ini.writeString(u"update", u"备用服务器", u"http://backup.example/update/"_qs);
    }

    // Replaces every page at once, which drops a signature page served for an earlier case. The
    // manifest is inserted last, so it wins over any file named update.htm.
    void serve(const QByteArray& manifest, const QHash<QByteArray, QByteArray>& files)
    {
        site.pages = files;
        site.pages.insert("update.htm", manifest);
    }

    // Writes a file into the program folder and sets its modification time, which the wizard
    // compares with the manifest's datetime.
    void installed(const QString& name, const QByteArray& bytes, const QDateTime& time)
    {
        QFile file(program.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush();
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // A whole file in the update; a download still growing lies apart, under partial/.
    QByteArray downloaded(const QString& name, const QString& folder = u"update/"_qs) const
    {
        // A missing file reads as "<missing>", so it cannot be mistaken for any empty or real
        // content.
        QFile file(updater.filePath(folder + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<UpdateWizard> wizard()
    {
        // Each call builds a fresh wizard from the settings on disk at that moment; this is how
        // the signature test picks up the pubkey written after SetUp. The download limits passed
        // are 3000, 64 * 1024 and 200.
        auto made = std::make_unique<UpdateWizard>(UpdaterSettings::Read(updater.path()), prompts, program.path(),
                                                   [this](const std::vector<ManifestFile>& files) { installedFiles = files; },
                                                   FileDownload::Limits{3000, 64 * 1024, 200});
        // log gathers every logged text, so tests search it with contains or endsWith.
        QObject::connect(made.get(), &UpdateWizard::logged, [this](const QString& text) { log += text; });
        return made;
    }

    // Collects the mark of each line in files() order, so a whole pass can be compared with one
    // vector.
    std::vector<Mark> marks(const UpdateWizard& w) const
    {
        std::vector<Mark> all;
        for (const auto& line : w.files()) {
            all.push_back(line.mark);
        }
        return all;
    }

    UpdateServer site;
    QTemporaryDir updater;
    QTemporaryDir program;
    ScriptedUpdaterPrompts prompts;
    QString log;
    std::vector<ManifestFile> installedFiles;
};

// Uses three files: one older than the manifest time, one one second newer, and one not installed.
// The test checks which are fetched, the request headers, the stored manifest and the finish.
TEST_F(UpdateWizardTest, ManifestDecidesWhatIsFetchedAndTheFinishInstallsIt)
{
    const QDateTime release(QDate(2026, 12, 1), QTime(8, 0, 0));
    // old.dll dates three days before the manifest time and same.dll one second after it, so only
    // old.dll reads as outdated.
    installed(u"old.dll"_qs, "old", release.addDays(-3));
    installed(u"same.dll"_qs, "same", release.addSecs(1));
    const QByteArray manifest = "[old.dll]\r\ndatetime=2026-12-01 08:00:00\r\n[same.dll]\r\ndatetime=2026-12-01 08:00:00\r\n"
                                "[bin\\new.exe]\r\ndatetime=2026-12-01 08:00:00\r\n";
    serve(manifest, {{"old.dll", content('o', 5000)}, {"same.dll", "same"}, {"bin\\new.exe", content('n', 9000)}});

    auto w = wizard();
    // The first configured server is chosen at start. Clicking a server name switches url() to
    // that entry's value exactly as written.
    EXPECT_EQ(w->url(), QStringLiteral("http://127.0.0.1:%1/update").arg(site.server.port()));
    w->ListBox_serversClick(u"备用服务器"_qs);
    EXPECT_EQ(w->url(), u"http://backup.example/update/"_qs);
    w->ListBox_serversClick(u"本地服务器"_qs);
    w->btn_nextClick();

    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(u'\n').toStdString();
    // Request 0 is the manifest fetch. Splitting on LF leaves each line with the CR of its CRLF,
    // as the expected values show.
    const QByteArrayList manifestRequest = site.server.requestLines(0);
    EXPECT_EQ(manifestRequest.value(0), "GET /update/update.htm HTTP/1.1\r");
    EXPECT_TRUE(manifestRequest.contains("Accept: text/html, */*\r"));
    EXPECT_TRUE(manifestRequest.contains("Accept-Charset: utf8\r"));
    EXPECT_TRUE(manifestRequest.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r"));
    QFile stored(updater.filePath(u"update/update.ini"_qs));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The manifest is stored as update.ini with one CRLF appended.
    EXPECT_EQ(stored.readAll(), manifest + "\r\n");

    ASSERT_EQ(w->files().size(), 3u);
    // same.dll gets NotNeeded and is not downloaded; the outdated file and the new file both end
    // as Done.
    EXPECT_EQ(marks(*w), (std::vector{Mark::Done, Mark::NotNeeded, Mark::Done}));
    EXPECT_EQ(w->files()[0].status, u"需要升级"_qs);
    EXPECT_EQ(w->files()[1].status, u"不需更新"_qs);
    EXPECT_EQ(w->files()[2].status, u"需要创建"_qs);
    EXPECT_EQ(w->files()[2].datetime, u"2026-12-01 08:00:00"_qs);
    EXPECT_EQ(downloaded(u"old.dll"_qs), content('o', 5000));
    // A backslash in a manifest name becomes a subfolder, so bin\new.exe is stored at
    // update/bin/new.exe.
    EXPECT_EQ(downloaded(u"bin/new.exe"_qs), content('n', 9000));
    EXPECT_EQ(downloaded(u"same.dll"_qs), "<missing>");
    EXPECT_TRUE(log.contains(u"same.dll文件不需要更新，跳过下载\r\n"_qs));
    EXPECT_TRUE(log.contains(QStringLiteral("连接远程文件：http://127.0.0.1:%1/update/old.dll\r\n").arg(site.server.port())));
    EXPECT_EQ(w->bytesText(), u"共 9,000 字节，已下载 9,000 字节"_qs);
    EXPECT_EQ(w->nextCaption(), UpdateWizard::FinishCaption);
    EXPECT_TRUE(w->nextEnabled());
    EXPECT_FALSE(w->cancelEnabled());

    // The comma operator switches the scripted answer to false between the two queries. The first
    // query is asked with true, and the second asks again with a refusal, which must keep the form
    // open.
    EXPECT_FALSE(w->FormCloseQuery() && (prompts.answer = false, w->FormCloseQuery()));
    EXPECT_EQ(prompts.shown.last(), u"信息提示|文件下载已经完成，但并没有更新文件，要退出吗？"_qs);

    bool finished = false;
    QObject::connect(w.get(), &UpdateWizard::finished, [&finished] { finished = true; });
    // In the finish state, next installs: the callback gets all three manifest files in manifest
    // order, including the one not needed.
    w->btn_nextClick();
    EXPECT_TRUE(finished);
    ASSERT_EQ(installedFiles.size(), 3u);
    EXPECT_EQ(installedFiles[2].name, u"bin\\new.exe"_qs);
}

TEST_F(UpdateWizardTest, UnreachableManifestLeavesTheWizardReadyToTryAgain)
{
    // Nothing is served, so the manifest request gets a 404. The wizard shows one error and stays
    // on page 1, with next enabled under its plain caption.
    auto w = wizard();
    w->btn_nextClick();
    EXPECT_EQ(prompts.shown, QStringList{u"错误提示|取得升级信息出错！"_qs});
    EXPECT_EQ(w->page(), 1);
    EXPECT_TRUE(w->nextEnabled());
    EXPECT_EQ(w->nextCaption(), UpdateWizard::NextCaption);

    // Going back to page 0 disables the back button and logs the interruption.
    w->btn_preClick();
    EXPECT_EQ(w->page(), 0);
    EXPECT_FALSE(w->preEnabled());
    EXPECT_TRUE(log.endsWith(u"已中断下载;\r\n"_qs));
}

// A manifest far larger than any list of files is given up, not read to its end.
TEST_F(UpdateWizardTest, AnEndlessManifestIsGivenUp)
{
    // Each block is 39 bytes and is repeated MaxManifestBytes / 30 times, so the page comes to
    // about 1.3 times the limit.
    serve(QByteArray("[a.dll]\r\ndatetime=2026-12-01 08:00:00\r\n").repeated(int(ManifestSource::MaxManifestBytes / 30)), {});
    auto w = wizard();
    w->btn_nextClick();
    EXPECT_EQ(prompts.shown, QStringList{u"错误提示|取得升级信息出错！"_qs});
    EXPECT_TRUE(log.contains(u"升级信息过大，不予升级"_qs)) << log.toStdString();
}

// A size in the manifest binds: a server announcing another length is not believed.
TEST_F(UpdateWizardTest, TheManifestsSizeBindsTheDownload)
{
    // a.dll's size of 100 matches what the server sends. b.dll's size of 99 differs from the
    // server's 100, so b.dll fails and nothing is kept for it.
    serve("[a.dll]\r\ndatetime=2026-12-01 08:00:00\r\nsize=100\r\n[b.dll]\r\ndatetime=2026-12-01 08:00:00\r\nsize=99\r\n",
          {{"a.dll", content('a', 100)}, {"b.dll", content('b', 100)}});
    auto w = wizard();
    w->btn_nextClick();
    EXPECT_EQ(marks(*w), (std::vector{Mark::Done, Mark::Failed}));
    EXPECT_EQ(downloaded(u"a.dll"_qs), content('a', 100));
    EXPECT_EQ(downloaded(u"b.dll"_qs), "<missing>");
}

TEST_F(UpdateWizardTest, CancelStopsOnlyTheCurrentFile)
{
    serve("[a.dll]\r\ndatetime=2026-12-01 08:00:00\r\n[b.dll]\r\ndatetime=2026-12-01 08:00:00\r\n[c.dll]\r\ndatetime=2026-12-01 08:00:00\r\n",
          {{"a.dll", content('a', 100)}, {"b.dll", content('b', 2000)}, {"c.dll", content('c', 300)}});
    // b.dll is slow: the first 1000 of its 2000 bytes arrive at once and the rest is held back,
    // which leaves time to cancel it.
    site.slow.insert("b.dll");
    auto w = wizard();
    QObject::connect(w.get(), &UpdateWizard::progressed, [&] {
        // Cancel is pressed while b.dll is in progress and its gauge has moved past zero, so part
        // of it has arrived.
        if (w->files().size() == 3 && w->files()[1].mark == Mark::Working && w->gaugePosition() > 0) {
            w->Button2Click();
        }
    });
    w->btn_nextClick();
    EXPECT_EQ(marks(*w), (std::vector{Mark::Done, Mark::Failed, Mark::Done}));
    // The cancelled file's first half stays under partial/ and not in update/. The pass still goes
    // on to fetch c.dll.
    EXPECT_EQ(downloaded(u"b.dll"_qs, u"partial/"_qs), content('b', 1000));
    EXPECT_EQ(downloaded(u"b.dll"_qs), "<missing>");
    EXPECT_EQ(downloaded(u"c.dll"_qs), content('c', 300));
    EXPECT_TRUE(log.contains(u"已中断下载;\r\n"_qs));
    // A pass with a file missing has not fetched the update, whichever file it was.
    EXPECT_EQ(w->nextCaption(), UpdateWizard::ContinueCaption);
    EXPECT_EQ(prompts.shown.last(), u"错误提示|有文件未能下载，升级没有完成，请继续下载！"_qs);
}

// A server that answers nothing: every file fails, nothing lies in the update, no finish.
TEST_F(UpdateWizardTest, APassWhoseFilesAllFailOffersNoFinish)
{
    // No files are served, so both downloads get a 404 and neither leaves a file in update/.
    serve("[a.dll]\r\ndatetime=2026-12-01 08:00:00\r\n[b.dll]\r\ndatetime=2026-12-01 08:00:00\r\n", {});
    auto w = wizard();
    w->btn_nextClick();
    EXPECT_EQ(marks(*w), (std::vector{Mark::Failed, Mark::Failed}));
    EXPECT_EQ(w->nextCaption(), UpdateWizard::ContinueCaption);
    EXPECT_FALSE(QFile::exists(updater.filePath(u"update/a.dll"_qs)));
    EXPECT_FALSE(QFile::exists(updater.filePath(u"update/b.dll"_qs)));
    // Next under the continue caption starts another pass, which fails again, so the install
    // callback is never called.
    w->btn_nextClick();
    EXPECT_TRUE(installedFiles.empty());
}

TEST_F(UpdateWizardTest, ACancelledLastFileIsResumedByContinuing)
{
    serve("[a.dll]\r\ndatetime=2026-12-01 08:00:00\r\n[b.dll]\r\ndatetime=2026-12-01 08:00:00\r\n",
          {{"a.dll", content('a', 100)}, {"b.dll", content('b', 2000)}});
    site.slow.insert("b.dll");
    auto w = wizard();
    QObject::connect(w.get(), &UpdateWizard::progressed, [&] {
        // The slow check stops the cancelling once the test clears slow for the second pass.
        if (w->files().size() == 2 && w->files()[1].mark == Mark::Working && w->gaugePosition() > 0 && site.slow.contains("b.dll")) {
            w->Button2Click();
        }
    });
    w->btn_nextClick();
    EXPECT_EQ(w->nextCaption(), UpdateWizard::ContinueCaption);
    EXPECT_EQ(downloaded(u"b.dll"_qs, u"partial/"_qs), content('b', 1000));

    // With b.dll no longer slow, the second pass resumes from the 1000 kept bytes. The last
    // request asks for range 1000-, and the file completes at 2000 bytes.
    site.slow.clear();
    w->btn_nextClick();
    EXPECT_EQ(marks(*w), (std::vector{Mark::Done, Mark::Done}));
    EXPECT_EQ(downloaded(u"b.dll"_qs).size(), 2000);
    EXPECT_TRUE(site.server.requests().last().contains("RANGE: bytes=1000-"));
    EXPECT_EQ(w->nextCaption(), UpdateWizard::FinishCaption);
}

TEST_F(UpdateWizardTest, AnUnreadableTimeEndsThePassWithOnlyClosingLeft)
{
    // a.dll is installed, so its manifest time has to be read. The unreadable value stops the pass
    // at the first file, and b.dll keeps mark None.
    installed(u"a.dll"_qs, "a", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    serve("[a.dll]\r\ndatetime=1.12.2026\r\n[b.dll]\r\ndatetime=2026-12-01 08:00:00\r\n", {{"b.dll", "b"}});
    auto w = wizard();
    w->btn_nextClick();
    EXPECT_EQ(prompts.shown, QStringList{u"错误|\"1.12.2026\" 不是有效的日期时间"_qs});
    // The pass ends with next disabled under the downloading caption and cancel disabled, so
    // closing is the only way on.
    EXPECT_EQ(w->nextCaption(), UpdateWizard::DownloadingCaption);
    EXPECT_FALSE(w->nextEnabled());
    EXPECT_FALSE(w->cancelEnabled());
    EXPECT_EQ(w->files()[1].mark, Mark::None);
}

TEST_F(UpdateWizardTest, UnsafeNamesAndWrongHashesAreNeverKept)
{
    const QByteArray good = "good";
    // One name climbs out of the update folder with ..\, and one hash belongs to other content.
    // The good hash is upper-cased and is still accepted.
    serve("[..\\evil.dll]\r\ndatetime=2026-12-01 08:00:00\r\n"
          "[bad.dll]\r\ndatetime=2026-12-01 08:00:00\r\nsha256=" + hashOf("other").toLatin1() + "\r\n"
          "[good.dll]\r\ndatetime=2026-12-01 08:00:00\r\nsha256=" + hashOf(good).toUpper().toLatin1() + "\r\n",
          {{"..\\evil.dll", "evil"}, {"bad.dll", "bad"}, {"good.dll", good}});
    auto w = wizard();
    w->btn_nextClick();
    EXPECT_EQ(marks(*w), (std::vector{Mark::Failed, Mark::Failed, Mark::Done}));
    // Nothing is written one level above update/ for the unsafe name.
    EXPECT_FALSE(QFile::exists(updater.filePath(u"evil.dll"_qs)));
    EXPECT_EQ(downloaded(u"bad.dll"_qs), "<missing>");
    EXPECT_EQ(downloaded(u"good.dll"_qs), good);
    EXPECT_TRUE(log.contains(u"..\\evil.dll 文件名不安全，跳过\r\n"_qs));
    EXPECT_TRUE(log.contains(u"bad.dll 文件校验失败，已删除\r\n"_qs));
}

TEST_F(UpdateWizardTest, WithAKeyOnlySignedManifestsWithHashesAreTaken)
{
    // A fresh libsodium signing key pair is made on each run, so every signature below comes from
    // this test alone.
    ASSERT_GE(sodium_init(), 0);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    const auto sign = [&secretKey](const QByteArray& body) {
        QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(body.constData()), quint64(body.size()), secretKey);
        return signature;
    };
    // The public key is written to the settings as Base64 before any wizard is made, since each
    // wizard reads the settings when it is built.
    IniFile(updater.filePath(u"ORVA_AutoUpdater.ini"_qs))
        .writeString(u"setup", u"pubkey", QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64()));

    const QByteArray hashed = "[a.dll]\r\ndatetime=2026-12-01 08:00:00\r\nsha256=" + hashOf("a").toLatin1() + "\r\n";
    const QByteArray unhashed = "[a.dll]\r\ndatetime=2026-12-01 08:00:00\r\n";
    struct Case {
        const char* what;
        QByteArray manifest;
        std::optional<QByteArray> signature;
        bool taken;
    };
    // Signatures are served as update.htm.sig and accepted both raw and in Base64. A signature
    // over other text, a missing signature, and a signed manifest without sha256 are each refused.
    const Case cases[] = {
        {"signed, raw signature", hashed, sign(hashed), true},
        {"signed, Base64 signature", hashed, sign(hashed).toBase64(), true},
        {"tampered", hashed, sign(unhashed + "[b.dll]\r\n"), false},
        {"unsigned", hashed, std::nullopt, false},
        {"signed without hashes", unhashed, sign(unhashed), false},
    };
    for (const Case& c : cases) {
        // serve resets all pages, so a previous case's signature never carries over.
        serve(c.manifest, {{"a.dll", "a"}});
        if (c.signature) {
            site.pages.insert("update.htm.sig", *c.signature);
        }
        prompts.shown.clear();
        auto w = wizard();
        w->btn_nextClick();
        EXPECT_EQ(w->nextCaption() == UpdateWizard::FinishCaption, c.taken) << c.what;
        EXPECT_EQ(prompts.shown, c.taken ? QStringList{} : QStringList{u"错误提示|取得升级信息出错！"_qs}) << c.what;
        // Removes the fetched a.dll so that the next case starts without it in update/.
        QFile::remove(updater.filePath(u"update/a.dll"_qs));
    }
}

} // namespace
