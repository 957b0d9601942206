/*
 * Drives FileDownload against a ScriptedHttpServer on the loopback, which answers each request
 * through a script and records the raw requests. A download first sends HEAD to learn the length,
 * then a GET whose Range starts at the local file's size, appending what comes back. These tests
 * pin the exact request bytes, the progress reports, the log lines and the result for full,
 * resumed, refused, broken, stalled and cancelled transfers. Each FileDownload takes the port as
 * text, a log callback that the fixture collects into logged, and optional limits.
 */
#include "filedownload.h"
#include "scriptedhttpserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Letters a to z repeat, so each byte's value depends on its offset: content(30) ends in "abcd",
// and a chunk written at the wrong offset shows up as a mismatch.
QByteArray content(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char('a' + i % 26);
    }
    return bytes;
}

// Returns the start of the Range header the downloader sends, for example 400 for "RANGE:
// bytes=400-", or -1 when the request has none. The match is case-sensitive and expects the
// uppercase header name.
qint64 rangeStart(const QByteArray& request)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("RANGE: bytes=(\\d+)-")).match(QString::fromLatin1(request));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// A server holding one file: HEAD gives its length, a ranged GET the rest from the asked start.
ScriptedHttpServer::Script servingFile(const QByteArray& file, bool closeAfterBody = false)
{
    // The file is captured by value, so the script stays valid for as long as the server keeps it.
    return [file, closeAfterBody](const QByteArray& request) -> ScriptedHttpServer::Answer {
        if (request.startsWith("HEAD ")) {
            return {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(file.size()) + "\r\n\r\n"};
        }
        const qint64 start = rangeStart(request);
        const QByteArray rest = file.mid(start);
        // For a start of 400 in a 10000-byte file, this answers Content-Range bytes 400-9999/10000
        // with Content-Length 9600, followed by those 9600 bytes.
        return {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(start) + "-" + QByteArray::number(file.size() - 1) + "/"
                    + QByteArray::number(file.size()) + "\r\nContent-Length: " + QByteArray::number(rest.size()) + "\r\n\r\n" + rest,
                closeAfterBody};
    };
}

class FileDownloadTest : public testing::Test {
protected:
    QString local() const { return directory.filePath(QStringLiteral("a.dll")); }
    QByteArray localBytes() const
    {
        QFile file(local());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void writeLocal(const QByteArray& bytes) const
    {
        QFile file(local());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    FileDownload download(quint16 port, FileDownload::Limits limits = {})
    {
        return FileDownload(QString::number(port), [this](const QString& text) { logged << text; }, limits);
    }
    QString address(quint16 port) const { return QStringLiteral("http://127.0.0.1:%1/update/a.dll").arg(port); }

    QTemporaryDir directory;
    QStringList logged;
};

TEST_F(FileDownloadTest, FreshAndHalfDownloadedFilesEndWithTheWholeFile)
{
    const QByteArray file = content(10000);
    // The test runs twice: once from an empty local file and once from one holding the first 400
    // bytes, which must be resumed rather than fetched again.
    for (const qsizetype already : {qsizetype(0), qsizetype(400)}) {
        writeLocal(file.left(already));
        logged.clear();
        ScriptedHttpServer server(servingFile(file));
        FileDownload downloader = download(server.port());
        QList<qint64> received;
        // Reports carry the HEAD length of 10000. Once bytes arrive, a resumed download may
        // instead report the 9600 bytes still owed, which is 10000 - 400 * 1; any other value
        // fails.
        downloader.progress = [&received](qint64 announced, qint64 bytes) {
            EXPECT_EQ(announced, 10000 - 400 * (bytes > 0 && announced != 10000));
            received << bytes;
        };
        EXPECT_TRUE(downloader.DownloadFile(address(server.port()), local()));
        EXPECT_EQ(localBytes(), file);
        ASSERT_EQ(server.requests().size(), 2);
        // Pins the exact HEAD request, header order included, so any change to the headers is
        // caught.
        EXPECT_EQ(server.requests()[0],
                  "HEAD /update/a.dll HTTP/1.1\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)\r\n"
                  "Host: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n\r\n");
        // The GET asks for everything from the current local size: bytes=0- or bytes=400-.
        EXPECT_EQ(server.requests()[1],
                  "GET /update/a.dll HTTP/1.1\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)\r\n"
                  "RANGE: bytes=" + QByteArray::number(already) + "-\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n\r\n");
        // Progress counts this transfer only. Each step grows by at most 4096 bytes, and the last
        // one equals what was fetched (10000 or 9600), not the full file size.
        qint64 previous = 0;
        for (const qint64 bytes : received) {
            EXPECT_LE(bytes - previous, 4096);
            previous = bytes;
        }
        EXPECT_EQ(previous, 10000 - already);
        // Success logs exactly one line: the local path followed by the completion text and CRLF.
        EXPECT_EQ(logged, QStringList{local() + QStringLiteral("文件下载完成\r\n")});
    }
}

// A name that is not ASCII goes as its UTF-8, percent-encoded, as web servers read it.
TEST_F(FileDownloadTest, NamesThatAreNotAsciiArePercentEncoded)
{
    const QByteArray file = content(100);
    ScriptedHttpServer server(servingFile(file));
    FileDownload downloader = download(server.port());
    EXPECT_TRUE(downloader.DownloadFile(QStringLiteral("http://127.0.0.1:%1/update/更新 说明.txt").arg(server.port()), local()));
    EXPECT_EQ(localBytes(), file);
    ASSERT_EQ(server.requests().size(), 2);
    // The space goes as %20 and each UTF-8 byte of the Chinese characters as %XX, in both
    // requests.
    EXPECT_TRUE(server.requests()[0].startsWith("HEAD /update/%E6%9B%B4%E6%96%B0%20%E8%AF%B4%E6%98%8E.txt HTTP/1.1\r\n"));
    EXPECT_TRUE(server.requests()[1].startsWith("GET /update/%E6%9B%B4%E6%96%B0%20%E8%AF%B4%E6%98%8E.txt HTTP/1.1\r\n"));
}

// A length beyond any update, or other than the manifest's, is not believed: nothing is fetched.
TEST_F(FileDownloadTest, UnbelievableLengthsAreRefused)
{
    const QByteArray file = content(100);
    // One case announces 2^40 bytes with no size from the manifest; the other announces 100 while
    // the manifest says 99.
    const std::pair<qint64, std::optional<qint64>> cases[] = {{qint64(1) << 40, std::nullopt}, {100, 99}};
    for (const auto& [announced, known] : cases) {
        // HEAD gives the chosen length while GET is served normally, so a refusal shows up as a
        // missing second request.
        ScriptedHttpServer server([&, length = announced](const QByteArray& request) -> ScriptedHttpServer::Answer {
            if (request.startsWith("HEAD ")) {
                return {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n"};
            }
            return servingFile(file)(request);
        });
        writeLocal({});
        logged.clear();
        FileDownload downloader = download(server.port());
        EXPECT_FALSE(downloader.DownloadFile(address(server.port()), local(), known)) << announced;
        // Only the HEAD arrived, so the refusal happens before any GET. The local file stays empty
        // and the log carries the refusal marker.
        EXPECT_EQ(server.requests().size(), 1) << announced;
        EXPECT_TRUE(localBytes().isEmpty()) << announced;
        EXPECT_TRUE(logged.join(QString()).contains(u"不可信"_qs)) << announced;
    }
    // With the manifest's 100 matching the server, the same file downloads, so the refusals above
    // come from the lengths and not from the server.
    ScriptedHttpServer server(servingFile(file));
    FileDownload downloader = download(server.port());
    EXPECT_TRUE(downloader.DownloadFile(address(server.port()), local(), 100));
    EXPECT_EQ(localBytes(), file);
}

TEST_F(FileDownloadTest, AnswersThatEndTheFileAtOnce)
{
    // Each case gives the local file before the run, the HEAD answer, the GET answer, the bytes
    // sent after the GET answer, and the expected result, file and log.
    struct Case {
        const char* what;
        QByteArray local;
        QByteArray head;
        QByteArray get;
        QByteArray later;
        bool result;
        QByteArray after;
        QStringList log;
    };
    const QByteArray whole = content(1000);
    const QByteArray ranged = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-999/1000\r\nContent-Length: 1000\r\n\r\n" + whole;
    const QString path = QStringLiteral("update/a.dll");
    // A complete local file and a HEAD without a length both succeed without touching the file,
    // while a 200 GET without Content-Range fails silently and writes nothing. The two 500-byte
    // answers differ only in the range they name: 0-499 is taken as data already here and skipped,
    // while 500-999 completes the file. Bytes beyond the announced 100 fail the download after the
    // first 100 are kept, and a Content-Length that is no number counts as a failed connection.
    const Case cases[] = {
        {"complete local file", whole, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", ranged, {}, true, whole,
         {local() + QStringLiteral("文件下载完成\r\n")}},
        {"HEAD without a length", content(10), "HTTP/1.1 200 OK\r\n\r\n", ranged, {}, true, content(10),
         {local() + QStringLiteral("文件下载完成\r\n")}},
        {"GET without Content-Range", {}, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + whole, {}, false, {}, {}},
        {"GET announcing what is already here", content(500), "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-499/1000\r\nContent-Length: 500\r\n\r\n" + whole.left(500), {}, true,
         content(500), {path + QStringLiteral("当前长度大于服务器标识长度，跳过下载\r\n")}},
        {"a remainder as long as the half already here", whole.left(500), "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 500-999/1000\r\nContent-Length: 500\r\n\r\n" + whole.mid(500), {}, true,
         whole, {local() + QStringLiteral("文件下载完成\r\n")}},
        {"GET sending more than it announced", {}, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-99/5000\r\nContent-Length: 100\r\n\r\n" + whole.left(100), whole.mid(100), false,
         whole.left(100), {path + QStringLiteral("实际收到文件长度大于服务器标识长度，跳过下载\r\n")}},
        {"length that is no number", {}, "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\n", ranged, {}, false, {},
         {path + QStringLiteral("服务器连接失败，取消下载\r\n")}},
    };
    for (const Case& c : cases) {
        writeLocal(c.local);
        logged.clear();
        ScriptedHttpServer server([&c](const QByteArray& request) -> ScriptedHttpServer::Answer {
            // Every GET answer keeps the connection open and sends the later bytes after it.
            return request.startsWith("HEAD ") ? ScriptedHttpServer::Answer{c.head} : ScriptedHttpServer::Answer{c.get, false, c.later};
        });
        // The server never closes, so these limits decide how long a case can wait on it.
        FileDownload downloader = download(server.port(), {2000, 64 * 1024, 200});
        EXPECT_EQ(downloader.DownloadFile(address(server.port()), local()), c.result) << c.what;
        EXPECT_EQ(localBytes(), c.after) << c.what;
        EXPECT_EQ(logged, c.log) << c.what;
    }
}

TEST_F(FileDownloadTest, AServerClosingAfterTheLastByteLeavesACompleteFile)
{
    const QByteArray file = content(3000);
    // The server closes right after the last body byte, and that close must not be taken as a
    // broken transfer.
    ScriptedHttpServer server(servingFile(file, true));
    FileDownload downloader = download(server.port());
    EXPECT_TRUE(downloader.DownloadFile(address(server.port()), local()));
    EXPECT_EQ(localBytes(), file);
}

TEST_F(FileDownloadTest, SilentOrEndlessHeadersAndDeadServersFail)
{
    // Every failure in this test logs this one line: the path from the address, the
    // connection-failure text and CRLF.
    const QString failed = QStringLiteral("update/a.dll服务器连接失败，取消下载\r\n");
    const FileDownload::Limits limits{300, 64 * 1024, 200};
    // 300 filler headers with no blank line to end them; the other head stops in the middle of a
    // header name. Neither ever completes the header block.
    QByteArray endless = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 300; ++i) {
        endless += "X-Filler: " + QByteArray::number(i) + "\r\n";
    }
    for (const QByteArray& head : {QByteArray("HTTP/1.1 200 OK\r\nContent-Len"), endless}) {
        logged.clear();
        ScriptedHttpServer server([&head](const QByteArray&) -> ScriptedHttpServer::Answer { return {head}; });
        FileDownload downloader = download(server.port(), limits);
        EXPECT_FALSE(downloader.DownloadFile(address(server.port()), local()));
        EXPECT_EQ(logged, QStringList{failed});
    }

    quint16 closedPort = 0;
    {
        // A server that listens and is then destroyed leaves a loopback port that is most likely
        // closed when the downloader tries it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    // A closed port and the non-numeric "http" given to the constructor must both fail with that
    // one log line.
    for (const QString& port : {QString::number(closedPort), QStringLiteral("http")}) {
        logged.clear();
        FileDownload downloader(port, [this](const QString& text) { logged << text; }, limits);
        EXPECT_FALSE(downloader.DownloadFile(address(closedPort), local()));
        EXPECT_EQ(logged, QStringList{failed}) << port.toStdString();
    }
}

TEST_F(FileDownloadTest, AServerDrippingItsBytesInTimeIsStillGivenUp)
{
    // The wait for each byte is long at 5000 ms, but the whole transfer is allowed 1500 ms. A
    // server that keeps sending slowly must still be cut off, and the elapsed time under 4000 ms
    // shows that the transfer limit ended it.
    FileDownload::Limits limits;
    limits.byteWaitMs = 5000;
    limits.transferMs = 1500;
    const QByteArray file = content(1000);
    for (const bool inHeader : {true, false}) {
        logged.clear();
        const QByteArray head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-999/1000\r\nContent-Length: 1000\r\n\r\n";
        ScriptedHttpServer server([&](const QByteArray& request) -> ScriptedHttpServer::Answer {
            if (request.startsWith("HEAD ")) {
                return {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"};
            }
            // With inHeader, the 206 header itself trickles in along with the body; otherwise the
            // header arrives at once and only the body trickles.
            return inHeader ? ScriptedHttpServer::Answer{{}, false, head + file, 100} : ScriptedHttpServer::Answer{head, false, file, 100};
        });
        FileDownload downloader = download(server.port(), limits);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(downloader.DownloadFile(address(server.port()), local()));
        EXPECT_LT(clock.elapsed(), 4000);
        EXPECT_EQ(logged, QStringList{QStringLiteral("update/a.dll服务器连接失败，取消下载\r\n")});
    }
}

TEST_F(FileDownloadTest, CancelStopsTheTransferAndKeepsWhatArrived)
{
    const QByteArray file = content(1000);
    // The GET promises 1000 bytes but sends 300 and leaves the connection open, so the download
    // can only end through cancel or a timeout.
    ScriptedHttpServer server([&file](const QByteArray& request) -> ScriptedHttpServer::Answer {
        if (request.startsWith("HEAD ")) {
            return {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"};
        }
        return {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-999/1000\r\nContent-Length: 1000\r\n\r\n" + file.left(300)};
    });
    FileDownload downloader = download(server.port());
    // alive owns the timers, so any still pending when the test ends are dropped with it, before
    // the downloader declared above it is destroyed.
    QObject alive;
    // Each progress report schedules a cancel 50 ms later. The timer can only fire because
    // DownloadFile keeps handling events while it waits.
    downloader.progress = [&](qint64, qint64) { QTimer::singleShot(50, &alive, [&downloader] { downloader.cancel(); }); };
    // Cancel gives false, keeps the 300 bytes that arrived and logs nothing.
    EXPECT_FALSE(downloader.DownloadFile(address(server.port()), local()));
    EXPECT_EQ(localBytes(), file.left(300));
    EXPECT_TRUE(logged.isEmpty());
}

} // namespace
