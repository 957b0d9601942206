#pragma once

#include "httprequestparser.h"

#include <QHostAddress>
#include <QObject>

#include <functional>

class QTcpServer;
class QTcpSocket;

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A small HTTP/1.1 server for JSON requests: keep-alive, one request at a time per connection,
// and limits on connections, request size and slow peers, each refused with its own status.
class HttpServer final : public QObject {
    Q_OBJECT

public:
    struct Limits {
        int maxConnections = 64;
        // A request must arrive whole within this time once it has begun.
        int requestTimeoutMs = 10000;
        // An idle keep-alive connection is closed after this time.
        int idleTimeoutMs = 60000;
    };
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpServer(Handler handler, Limits limits, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;

    static QByteArray reasonPhrase(int status);
    static QByteArray jsonError(const QString& message);

private:
    void accept();
    void serve(QTcpSocket* socket);

    Handler m_handler;
    Limits m_limits;
    QTcpServer* m_listener;
    int m_connections = 0;
};

QByteArray SerialiseResponse(const HttpResponse& response, bool keepAlive);
