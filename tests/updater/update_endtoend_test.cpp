/*
 * Runs the whole update path against a seeded app server, a scripted update site and the real
 * updater program, copied into a temporary program folder. The site script serves the manifest,
 * answers HEAD with the archive size and answers ranged GETs with the rest of the archive. The
 * archive's programs are shell scripts that each append a word to an events file. After pumping
 * events, that file shows whether the batch file and the new client ran, and in which order.
 */
#include "httpproviderclient.h"
#include "inifile.h"
#include "manualclock.h"
#include "pumpuntil.h"
#include "pumpwait.h"
#include "registries.h"
#include "runlog.h"
#include "scriptedhttpserver.h"
#include "scriptedprompter.h"
#include "seededappserver.h"
#include "signinflow.h"
#include "sysconfig.h"
#include "tdm.h"
#include "testzip.h"
#include "updaterhandover.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An update server for one archive: the manifest, then HEAD and ranged GETs of the archive.
ScriptedHttpServer::Script updateSite(const QByteArray& manifest, const QByteArray& archive)
{
    // Requests are routed by their request line. The manifest path is checked first, then any
    // method on the archive path; anything else gets a 404 that closes the connection.
    return [manifest, archive](const QByteArray& request) -> ScriptedHttpServer::Answer {
        if (request.startsWith("GET /update/update.htm ")) {
            return ScriptedHttpServer::ok(manifest);
        }
        if (!request.contains(" /update/client.zip ")) {
            return {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", true};
        }
        if (request.startsWith("HEAD ")) {
            return {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(archive.size()) + "\r\n\r\n"};
        }
        // The range start is matched case-sensitively on "RANGE:". Without a match, captured(1) is
        // empty and toLongLong gives 0, so the whole archive follows. For a 500-byte archive and
        // start 200, the answer is bytes 200-499/500 with 300 bytes of body.
        const qint64 start = QRegularExpression(QStringLiteral("RANGE: bytes=(\\d+)-")).match(QString::fromLatin1(request)).captured(1).toLongLong();
        const QByteArray rest = archive.mid(start);
        return {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(start) + "-" + QByteArray::number(archive.size() - 1)
                + "/" + QByteArray::number(archive.size()) + "\r\nContent-Length: " + QByteArray::number(rest.size()) + "\r\n\r\n" + rest};
    };
}

// A program of the update that notes in the program folder that it ran.
QByteArray noting(const char* word)
{
    // The script appends the word and a newline to events in its own folder, so several runs leave
    // one line each, in run order.
    return QByteArray("#!/bin/sh\necho ") + word + " >> \"$(dirname \"$0\")/events\"\n";
}

// A client whose version the server no longer lists signs in, accepts the update and ends; the
// updater it started fetches the archive, installs it into the program folder, runs the batch
// file and starts the new client.
TEST(UpdateEndToEnd, AnOutOfDateSignInEndsWithTheNewClientRunning)
{
    const std::unique_ptr<SeededAppServer> fleet = SeededAppServer::start(1, 1);
    ASSERT_NE(fleet, nullptr);

    QTemporaryDir root;
    const QString program = root.filePath(u"program"_qs);
    ASSERT_TRUE(QDir().mkpath(program));
    const QString updater = program + u'/' + UpdaterHandOver::UpdaterName();
    // The updater binary is copied under the name the hand-over looks for in the program folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVA_UPDATER), updater));

    QByteArray archive;
    const QString archivePath = root.filePath(u"client.zip"_qs);
    // Both scripts carry mode 0100755, so they are unpacked as executable regular files.
    ASSERT_TRUE(WriteTestZip(archivePath, {{u"client/client.sh"_qs, noting("client"), 0100755},
                                           {u"client/batch.sh"_qs, noting("batch"), 0100755},
                                           {u"client/data/version.txt"_qs, "new"}}));
    archive = ReadTestFile(archivePath);
    // The manifest lists the archive with the current time and its SHA-256, so the download is
    // checked against exactly these bytes.
    const QByteArray manifest = "[client.zip]\r\ndatetime=" + QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs).toLatin1()
        + "\r\nsha256=" + QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex() + "\r\n";
    ScriptedHttpServer site(updateSite(manifest, archive));

    IniFile settings(program + u"/ORVA_AutoUpdater.ini"_qs);
    // The settings point the updater at the scripted site, name client.sh as the program to start
    // and batch.sh as the batch file, and set unattended to 1.
    ASSERT_TRUE(settings.update([&](IniDocument& ini) {
        ini.setValue(u"setup", u"port", QString::number(site.port()));
        ini.setValue(u"setup", u"SubSys", u"update"_qs);
        ini.setValue(u"setup", u"exe", u"client.sh"_qs);
        ini.setValue(u"setup", u"unattended", u"1"_qs);
        ini.setValue(u"update", u"local", QStringLiteral("http://127.0.0.1:%1/update/").arg(site.port()));
        ini.setValue(u"update_batfiles", u"b1", u"batch.sh"_qs);
    }));

    ManualClock clock;
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
    log.makeCurrent();
    SysConfig config;
    config.DBServerPort = fleet->port();
    Registries registries;
    EventLoopWait wait;
    HttpProviderClient provider{wait, 3000};
    TDM dm{provider, wait, config, registries, clock};
    dm.ConfigPath = program + u"/sysconfig.ini"_qs;
    // The stored version is one the server does not list, so signing in is expected to offer the
    // update.
    IniFile(dm.ConfigPath).writeString(u"SYS_Version"_qs, u"V1"_qs, u"0.0.1-old"_qs);

    UpdaterHandOver handOver(program, prompter, UpdaterHandOver::StartProcess);
    SignInFlow flow(dm, prompter, handOver, dm.ConfigPath);
    // The prompter answers Yes to the update question, so the sign-in hands over to the updater
    // instead of signing in.
    prompter.answer(PromptAnswer::Yes);
    const SignInFlow::Outcome outcome = flow.SignIn(u"admin"_qs, u"pw"_qs);
    EXPECT_TRUE(outcome.handedOver);
    EXPECT_FALSE(outcome.signedIn);

    const QString events = program + u"/events"_qs;
    // Waits up to 60 s for the new client to note itself. On timeout, the message reports how many
    // requests the site received and what events holds.
    ASSERT_TRUE(PumpUntil([&] { return ReadTestFile(events).contains("client"); }, 60000))
        << "requests: " << site.requests().size() << " events: " << ReadTestFile(events).toStdString();
    // batch must come before client, because the batch file runs before the new client is started.
    EXPECT_EQ(ReadTestFile(events), "batch\nclient\n");
    EXPECT_EQ(ReadTestFile(program + u"/data/version.txt"_qs), "new");
    const QString working = UpdaterHandOver::WorkingDirectory(program);
    EXPECT_TRUE(QFile::exists(working + u"/client.zip"_qs));
    // The manifest is kept in the working directory with one CRLF appended.
    EXPECT_EQ(ReadTestFile(working + u"/update/update.ini"_qs), manifest + "\r\n");
}

} // namespace
