#pragma once

#include "httprequestparser.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <functional>

class HttpConnection;
class QTcpServer;

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The connection's next request is read only after this wait.
    int holdMs = 0;
};

// A small HTTP/1.1 server for JSON requests: keep-alive, one request at a time per connection,
// handed on to be answered from any thread, and limits on connections, request size, slow peers
// and unread answers, each refused with its own status. The event thread only reads, parses and
// writes.
class HttpServer final : public QObject {
    Q_OBJECT

public:
    struct Limits {
        // Connections that have completed a request; a request that would make one more is
        // answered with 503.
        qint64 maxConnections = 64;
        // Connections that have not completed a request yet; a new one beyond closes the oldest.
        qint64 maxPending = 64;
        // A request must arrive whole within this time of the connection's start or of its first
        // byte.
        qint64 requestTimeoutMs = 5000;
        // An idle keep-alive connection, or one whose answers are not read, is closed after this time.
        qint64 idleTimeoutMs = 60000;
        // A connection is not read while more than this of its answers is unsent.
        qint64 maxUnsentBytes = 1024 * 1024;
    };
    // Takes the answer to one request; callable from any thread, once.
    using Answer = std::function<void(HttpResponse)>;
    using Dispatch = std::function<void(HttpRequest, Answer)>;

    HttpServer(Dispatch dispatch, Limits limits, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;

    static QByteArray reasonPhrase(int status);
    static QByteArray jsonError(const QString& message);
    static HttpResponse errorResponse(int status, const QString& message);

private:
    void accept();
    void received(quint64 id, HttpRequest request);
    void answered(quint64 id, const HttpResponse& response);
    void closed(quint64 id);

    Dispatch m_dispatch;
    Limits m_limits;
    QTcpServer* m_listener;
    // Every connection by an id that is never reused, so that a late answer finds only its own.
    QHash<quint64, HttpConnection*> m_connections;
    quint64 m_nextId = 1;
    // Oldest first.
    QList<quint64> m_pending;
    qint64 m_working = 0;
};

QByteArray SerialiseResponse(const HttpResponse& response, bool keepAlive);
