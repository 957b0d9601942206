/*
 * Downloads one file over HTTP/1.1 on raw sockets, resuming after whatever the local file already
 * holds. DownloadFile starts a whole-file deadline and turns any DownloadFailed thrown below it
 * into a logged false. transfer sends a HEAD to learn the length and checks it against the known
 * size and the limit, then sends a GET whose Range starts at the local size and appends blocks
 * until the file reaches that length. Every wait goes through waitFor, which runs a local event
 * loop bounded by the per-byte wait and the remaining deadline; cancel can quit that loop through
 * m_waiting.
 */
#include "filedownload.h"

#include "answerheader.h"
#include "updateurl.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

const QString UserAgent = QStringLiteral("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)");
// Each read takes at most this many bytes, so progress is reported at most once per 4096 bytes.
constexpr qint64 BlockSize = 4096;

// Whatever goes wrong with the connection, the answer or the local file ends the file's
// download the same way.
struct DownloadFailed {};

// The header of an answer; one whose length does not read fails the download.
AnswerHeader interpreted(const QList<QByteArray>& lines)
{
    const std::optional<AnswerHeader> header = AnswerHeader::Read(lines);
    if (!header) {
        throw DownloadFailed{};
    }
    return *header;
}

} // namespace

FileDownload::FileDownload(QString port, std::function<void(const QString&)> log, Limits limits)
    : m_port(std::move(port))
    , m_log(std::move(log))
    , m_limits(limits)
{
}

FileDownload::FileDownload(QString port, std::function<void(const QString&)> log)
    : FileDownload(std::move(port), std::move(log), Limits{})
{
}

FileDownload::~FileDownload() = default;

void FileDownload::cancel()
{
    // waitFor returns true when cancelled, so the caller reaches its own m_cancelled check instead
    // of treating the cancel as a failure.
    m_cancelled = true;
    if (m_waiting) {
        m_waiting->quit();
    }
}

bool FileDownload::DownloadFile(const QString& address, const QString& localFile, std::optional<qint64> knownSize)
{
    // Each call clears an earlier cancel and starts a fresh transferMs deadline that covers both
    // requests.
    m_cancelled = false;
    m_deadline.setRemainingTime(m_limits.transferMs);
    QFile file(localFile);
    bool result = false;
    try {
        result = transfer(address, file, knownSize);
    } catch (const DownloadFailed&) {
        result = false;
        logLine(UpdateUrl::UrlPath(address) + QStringLiteral("服务器连接失败，取消下载"));
    }
    // The file is opened for appending, so bytes written before a failure stay there and the next
    // call resumes after them.
    file.close();
    return result;
}

namespace {

// Names in the manifest may be Chinese: what a request line cannot carry as it is goes as its
// UTF-8, percent-encoded. The rest, backslashes of Windows names included, goes as it always did.
QString RequestTarget(const QString& path)
{
    QString target;
    for (const char byte : path.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        // A space (0x20) becomes "%20", "%" becomes "%25", and a character whose UTF-8 is C3 A9
        // becomes "%C3%A9"; rightJustified turns code 0x0A into "0A".
        if (code <= 0x20 || code >= 0x7f || byte == '%' || byte == '#' || byte == '?') {
            target += u'%' + QString::number(code, 16).toUpper().rightJustified(2, u'0');
        } else {
            target += QLatin1Char(byte);
        }
    }
    return target;
}

} // namespace

bool FileDownload::transfer(const QString& address, QFile& file, std::optional<qint64> knownSize)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw DownloadFailed{};
    }
    // The local length before this run is both the Range start sent with the GET and the first
    // byte the server's Content-Range must name.
    const qint64 startSize = file.size();
    const QString host = UpdateUrl::UrlHost(address);
    const QString path = UpdateUrl::UrlPath(address);
    const QString target = RequestTarget(path);

    QTcpSocket head;
    if (!connectTo(head, host)) {
        throw DownloadFailed{};
    }
    send(head, {u"HEAD /"_qs + target + u" HTTP/1.1"_qs, u"Pragma: no-cache"_qs, u"Cache-Control: no-cache"_qs, UserAgent,
                u"Host: "_qs + host});
    // The HEAD asks for no range, so its length is the whole file; an answer without
    // Content-Length reads as 0.
    const qint64 totalLength = interpreted(readHeader(head)).contentLength;
    head.abort();
    // With knownSize 1000 and an announced 1001, the download is logged and refused without
    // throwing.
    if ((knownSize && totalLength != *knownSize) || totalLength > m_limits.maxFileBytes) {
        logLine(path + QStringLiteral("服务器标识长度%1字节不可信，取消下载").arg(totalLength));
        return false;
    }

    QTcpSocket get;
    if (!connectTo(get, host)) {
        throw DownloadFailed{};
    }
    send(get, {u"GET /"_qs + target + u" HTTP/1.1"_qs, u"Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"_qs,
               UserAgent, u"RANGE: bytes="_qs + QString::number(startSize) + u'-', u"Host: "_qs + host});
    const AnswerHeader answer = interpreted(readHeader(get));
    const qint64 announced = answer.contentLength;
    // A remainder that happens to be as long as what is here already is still the remainder.
    const bool remainder = answer.rangeStart == startSize;

    bool result = false;
    qint64 received = 0;
    // The completion check comes before the connection check, so a server that closes right
    // after the last byte still leaves a complete file.
    while (answer.ranged) {
        // A local file already as long as the HEAD's length completes at once, without reading a
        // byte.
        if (file.size() >= totalLength) {
            logLine(file.fileName() + QStringLiteral("文件下载完成"));
            result = true;
            break;
        }
        if (!open(get) || m_cancelled) {
            break;
        }
        // waitFor also returns true on cancel or a closed connection; the block read then may be
        // empty, and the next round ends the loop.
        if (!waitFor(get, [&get] { return get.bytesAvailable() > 0 || get.state() != QAbstractSocket::ConnectedState; })) {
            throw DownloadFailed{};
        }
        const QByteArray block = get.read(BlockSize);
        // A body longer than announced is not the file: it could fill the disk.
        if (received >= announced) {
            logLine(path + QStringLiteral("实际收到文件长度大于服务器标识长度，跳过下载"));
            break;
        }
        // An answer as long as the local file that is not its remainder is taken as the whole file
        // again; it is skipped and counted as success.
        if (announced == startSize && !remainder) {
            logLine(path + QStringLiteral("当前长度大于服务器标识长度，跳过下载"));
            result = true;
            break;
        }
        if (file.write(block) != block.size() || !file.flush()) {
            throw DownloadFailed{};
        }
        received += block.size();
        if (progress) {
            progress(announced, received);
        }
    }
    get.abort();
    return result;
}

void FileDownload::logLine(const QString& text) const
{
    m_log(text + u"\r\n"_qs);
}

bool FileDownload::connectTo(QTcpSocket& socket, const QString& host)
{
    bool numeric = false;
    // " 8080 " reads as 8080 once trimmed; text that is no number, or above 65535, fails the
    // download.
    const uint port = m_port.trimmed().toUInt(&numeric);
    if (!numeric || port > 65535) {
        throw DownloadFailed{};
    }
    // A port in the address is the manifest's; the files come from the configured one.
    const qsizetype colon = host.lastIndexOf(u':');
    // "files.example:81" connects to "files.example" on the configured port; a host containing ']'
    // is passed unchanged.
    socket.connectToHost(colon > 0 && !host.contains(u']') ? host.left(colon) : host, quint16(port));
    // Connecting waits until the socket is either connected or back to unconnected after a failed
    // attempt, and only connected counts.
    return waitFor(socket, [&socket] {
        return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
    }) && socket.state() == QAbstractSocket::ConnectedState;
}

void FileDownload::send(QTcpSocket& socket, const QStringList& lines)
{
    QByteArray request;
    for (const QString& line : lines) {
        request += line.toLatin1() + "\r\n";
    }
    // The extra CR LF ends the header; write only queues the bytes, which go out while a later
    // wait runs the event loop.
    socket.write(request + "\r\n");
}

QList<QByteArray> FileDownload::readHeader(QTcpSocket& socket)
{
    QList<QByteArray> header;
    qsizetype bytes = 0;
    while (open(socket) && !m_cancelled) {
        const QByteArray line = ReadHeaderLine(socket);
        // An empty line on an open, uncancelled socket means a byte did not come in time; on a
        // closed or cancelled one, the lines so far are returned.
        if (line.isEmpty()) {
            if (open(socket) && !m_cancelled) {
                throw DownloadFailed{};
            }
            break;
        }
        if (line == "\r\n") {
            break;
        }
        bytes += line.size();
        // With 200 lines already kept, the next line fails the download.
        if (bytes > m_limits.headerBytes || header.size() >= m_limits.headerLines) {
            throw DownloadFailed{};
        }
        header << line;
    }
    return header;
}

QByteArray FileDownload::ReadHeaderLine(QTcpSocket& socket)
{
    QByteArray line;
    while (!line.endsWith("\r\n")) {
        // The byte limit also bounds a single line, checked before each byte is added.
        if (line.size() > m_limits.headerBytes) {
            throw DownloadFailed{};
        }
        if (!waitFor(socket, [&socket] { return socket.bytesAvailable() > 0 || socket.state() != QAbstractSocket::ConnectedState; })
            || socket.bytesAvailable() == 0) {
            return {};
        }
        char c = 0;
        socket.getChar(&c);
        line += c;
    }
    return line;
}

bool FileDownload::open(QTcpSocket& socket) const
{
    // A closed socket counts as open while buffered bytes remain, so the end of an answer is still
    // read after the server closes.
    return socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0;
}

bool FileDownload::waitFor(QTcpSocket& socket, const std::function<bool()>& done)
{
    // Once the deadline has passed, every later wait fails at once.
    if (m_deadline.hasExpired()) {
        return false;
    }
    // A condition that already holds is answered without the loop, since no further signal might
    // come to end it.
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    const auto check = [&] {
        if (done()) {
            loop.quit();
        }
    };
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, check);
    QObject::connect(&socket, &QTcpSocket::connected, &loop, check);
    QObject::connect(&socket, &QTcpSocket::stateChanged, &loop, check);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With 10 s of the deadline left and byteWaitMs at 60000, the timer runs 10 s.
    timer.start(std::min<qint64>(m_limits.byteWaitMs, m_deadline.remainingTime()));
    // A cancel handled by an event inside exec reaches this loop through m_waiting and quits it.
    m_waiting = &loop;
    loop.exec();
    m_waiting = nullptr;
    // A timeout with the condition unmet gives false, while a cancel gives true so the caller ends
    // by its m_cancelled check.
    return (done() && !m_deadline.hasExpired()) || m_cancelled;
}
