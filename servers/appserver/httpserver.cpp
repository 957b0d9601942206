/*
 * Accepts TCP connections, wraps each in an HttpConnection under a growing id, and hands every
 * complete request to the dispatch function. The answer may be produced on another thread and is
 * queued back to this object's thread before it reaches the connection. Connections are Pending
 * until their first request, then Working up to maxConnections, or Leaving once refused; the
 * pending queue and working count are updated on each change of role and on close. Responses are
 * serialised with a fixed JSON content type and an explicit Connection header.
 */
#include "httpserver.h"

#include "httpconnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

QByteArray HttpServer::reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // Any status not listed, 500 included, is sent as Internal Server Error.
    default: return "Internal Server Error";
    }
}

QByteArray HttpServer::jsonError(const QString& message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact);
}

HttpResponse HttpServer::errorResponse(int status, const QString& message)
{
    HttpResponse response;
    response.status = status;
    response.body = jsonError(message);
    return response;
}

QByteArray SerialiseResponse(const HttpResponse& response, bool keepAlive)
{
    // Content-Length is the body's byte size, so the client can find the next response on a
    // kept-alive connection.
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + HttpServer::reasonPhrase(response.status)
        + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(response.body.size())
        + "\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n";
    for (const auto& [name, value] : response.headers) {
        // Extra headers such as Allow, Retry-After or X-Session-Token follow the fixed ones.
        bytes += name + ": " + value + "\r\n";
    }
    return bytes + "\r\n" + response.body;
}

HttpServer::HttpServer(Dispatch dispatch, Limits limits, QObject* parent)
    : QObject(parent)
    , m_dispatch(std::move(dispatch))
    , m_limits(limits)
    , m_listener(new QTcpServer(this))
{
    connect(m_listener, &QTcpServer::newConnection, this, &HttpServer::accept);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress& address, quint16 port)
{
    return m_listener->listen(address, port);
}

quint16 HttpServer::port() const
{
    return m_listener->serverPort();
}

void HttpServer::accept()
{
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        // When maxPending silent connections wait, the oldest is closed with 408 to make room;
        // with maxPending 2 and ids 5 and 6 waiting, a third connection evicts 5.
        if (m_pending.size() >= m_limits.maxPending) {
            // Connections that say nothing must not keep out those that do.
            HttpConnection* oldest = m_connections.value(m_pending.takeFirst());
            oldest->setRole(HttpConnection::Role::Leaving);
            oldest->finish(errorResponse(408, QStringLiteral("request not received in time")));
        }
        // Ids are never reused, so an answer arriving for a closed connection finds no entry and
        // is dropped in answered.
        const quint64 id = m_nextId++;
        auto* connection = new HttpConnection(socket, m_limits, this);
        m_connections.insert(id, connection);
        m_pending.append(id);
        connect(connection, &HttpConnection::requested, this, [this, id](HttpRequest request) { received(id, std::move(request)); });
        connect(connection, &HttpConnection::closed, this, [this, id] { closed(id); });
        connection->start();
    }
}

void HttpServer::received(quint64 id, HttpRequest request)
{
    HttpConnection* connection = m_connections.value(id);
    // Only the first request moves a connection out of Pending; later ones on the same connection
    // skip the capacity check.
    if (connection->role() == HttpConnection::Role::Pending) {
        m_pending.removeOne(id);
        // Marked Leaving, so closed neither removes it from the pending queue nor decrements
        // m_working for it.
        if (m_working >= m_limits.maxConnections) {
            connection->setRole(HttpConnection::Role::Leaving);
            connection->finish(errorResponse(503, QStringLiteral("too many connections")));
            return;
        }
        connection->setRole(HttpConnection::Role::Working);
        ++m_working;
    }
    // The reply callback may run on another thread; the queued invokeMethod delivers it on the
    // server's thread, where m_connections is otherwise only touched.
    m_dispatch(std::move(request), [this, id](HttpResponse response) {
        QMetaObject::invokeMethod(
            this, [this, id, response = std::move(response)] { answered(id, response); }, Qt::QueuedConnection);
    });
}

void HttpServer::answered(quint64 id, const HttpResponse& response)
{
    if (HttpConnection* connection = m_connections.value(id)) {
        connection->answer(response);
    }
}

void HttpServer::closed(quint64 id)
{
    // take removes the entry first, so a late answer for this id is ignored and a repeated closed
    // signal returns early.
    HttpConnection* connection = m_connections.take(id);
    if (connection == nullptr) {
        return;
    }
    if (connection->role() == HttpConnection::Role::Pending) {
        m_pending.removeOne(id);
    } else if (connection->role() == HttpConnection::Role::Working) {
        --m_working;
    }
    // deleteLater, because this runs from the connection's own disconnected signal.
    connection->deleteLater();
}
