#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QEventLoop;
class QTcpSocket;

// One file fetched over HTTP/1.1 on a plain socket: a HEAD for its length, then a ranged GET on
// a new connection that goes on from the local file's size. Waits let window events run, so a
// cancel during a transfer takes effect at its next step.
class FileDownload {
public:
    struct Limits {
        int byteWaitMs = 60000;
        qsizetype headerBytes = 64 * 1024;
        int headerLines = 200;
        // No update carries a larger file; a server announcing more is not believed.
        qint64 maxFileBytes = qint64(4) << 30;
        // The whole of one file, both requests included: a server that drips its bytes, each
        // in time, is still given up.
        int transferMs = 60 * 60 * 1000;
    };

    // port: the settings' text, read as a number when connecting.
    FileDownload(QString port, std::function<void(const QString&)> log, Limits limits);
    FileDownload(QString port, std::function<void(const QString&)> log);
    ~FileDownload();

    // True when the file is complete or was skipped. A known size binds: the server must
    // announce exactly it.
    bool DownloadFile(const QString& address, const QString& localFile, std::optional<qint64> knownSize = {});
    void cancel();

    // After each block written: the GET's announced length and the bytes received so far.
    std::function<void(qint64 announced, qint64 received)> progress;

private:
    bool transfer(const QString& address, class QFile& file, std::optional<qint64> knownSize);
    bool connectTo(QTcpSocket& socket, const QString& host);
    void send(QTcpSocket& socket, const QStringList& lines);
    // A line with its CR LF, or empty when the connection ended or a byte did not come in time.
    QByteArray ReadHeaderLine(QTcpSocket& socket);
    // The header lines up to the empty one; a silent server or an overlong header fails.
    QList<QByteArray> readHeader(QTcpSocket& socket);
    bool waitFor(QTcpSocket& socket, const std::function<bool()>& done);
    bool open(QTcpSocket& socket) const;
    // The log takes its lines with CR LF.
    void logLine(const QString& text) const;

    QString m_port;
    std::function<void(const QString&)> m_log;
    Limits m_limits;
    bool m_cancelled = false;
    QDeadlineTimer m_deadline;
    QEventLoop* m_waiting = nullptr;
};
