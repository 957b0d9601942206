#include "httpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

HttpResponse errorResponse(int status, const QString& message)
{
    return {status, HttpServer::jsonError(message), {}};
}

} // namespace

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
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Internal Server Error";
    }
}

QByteArray HttpServer::jsonError(const QString& message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact);
}

QByteArray SerialiseResponse(const HttpResponse& response, bool keepAlive)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + HttpServer::reasonPhrase(response.status)
        + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(response.body.size())
        + "\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n";
    for (const auto& [name, value] : response.headers) {
        bytes += name + ": " + value + "\r\n";
    }
    return bytes + "\r\n" + response.body;
}

HttpServer::HttpServer(Handler handler, Limits limits, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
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
        if (m_connections >= m_limits.maxConnections) {
            socket->write(SerialiseResponse(errorResponse(503, QStringLiteral("too many connections")), false));
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        serve(socket);
    }
}

void HttpServer::serve(QTcpSocket* socket)
{
    ++m_connections;
    auto* parser = new HttpRequestParser;
    auto* requestTimer = new QTimer(socket);
    auto* idleTimer = new QTimer(socket);
    requestTimer->setSingleShot(true);
    idleTimer->setSingleShot(true);
    idleTimer->start(m_limits.idleTimeoutMs);

    auto finish = [socket](const HttpResponse& response) {
        socket->write(SerialiseResponse(response, false));
        socket->disconnectFromHost();
    };
    connect(requestTimer, &QTimer::timeout, socket, [finish] {
        finish(errorResponse(408, QStringLiteral("request not received in time")));
    });
    connect(idleTimer, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, parser, requestTimer, idleTimer, finish] {
        idleTimer->stop();
        HttpRequestParser::State state = parser->feed(socket->readAll());
        while (state == HttpRequestParser::State::Complete) {
            requestTimer->stop();
            const HttpRequest request = parser->take();
            HttpResponse response;
            try {
                response = m_handler(request);
            } catch (const std::exception& error) {
                response = errorResponse(500, QString::fromLocal8Bit(error.what()));
            }
            const bool keepAlive = request.keepAlive();
            socket->write(SerialiseResponse(response, keepAlive));
            if (!keepAlive) {
                socket->disconnectFromHost();
                return;
            }
            state = parser->state();
        }
        if (state == HttpRequestParser::State::Failed) {
            finish(errorResponse(parser->errorStatus(), QString::fromLatin1(reasonPhrase(parser->errorStatus()))));
            return;
        }
        if (parser->hasPartialRequest()) {
            if (!requestTimer->isActive()) {
                requestTimer->start(m_limits.requestTimeoutMs);
            }
        } else {
            requestTimer->stop();
            idleTimer->start(m_limits.idleTimeoutMs);
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, parser] {
        --m_connections;
        delete parser;
        socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0) {
        emit socket->readyRead();
    }
}
