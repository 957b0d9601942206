/*
 * Speaks HTTP/1.1 over one QTcpSocket to a local test server, blocking at each step. post and
 * statement build a request and hand it to exchange, which writes it and then parses the reply out
 * of m_pending. m_pending keeps any bytes read past one response for the next call. A response is
 * complete once its head and its Content-Length body bytes have arrived; a timeout or a closed
 * connection yields a default Response with status 0.
 */
#include "httptestclient.h"

#include <QDeadlineTimer>
#include <QJsonDocument>

// Header names compare without regard to case, the first match wins, and a missing header gives an
// empty array.
QByteArray HttpTestClient::Response::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QJsonObject HttpTestClient::Response::json() const
{
    return QJsonDocument::fromJson(body).object();
}

HttpTestClient::HttpTestClient(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    m_socket.waitForConnected(5000);
}

HttpTestClient::Response HttpTestClient::exchange(const QByteArray& request, int timeoutMs)
{
    m_socket.write(request);
    m_socket.waitForBytesWritten(timeoutMs);
    const QDeadlineTimer deadline(timeoutMs);
    Response response;
    qsizetype headEnd = -1;
    qsizetype length = -1;
    while (!deadline.hasExpired()) {
        // The head is parsed once per call. Lines split on '\n' keep their '\r', which trimmed()
        // removes. The status is the second space-separated word, so "HTTP/1.1 200 OK" gives 200.
        if (headEnd < 0 && (headEnd = m_pending.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = m_pending.left(headEnd).split('\n');
            response.status = lines.first().split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                response.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
            }
            // A reply without Content-Length reads as an empty body, because the empty value
            // converts to 0.
            length = response.header("Content-Length").toLongLong();
        }
        if (headEnd >= 0 && m_pending.size() >= headEnd + 4 + length) {
            response.body = m_pending.mid(headEnd + 4, length);
            // Only this response's bytes are removed; any bytes after them stay buffered for the
            // next exchange.
            m_pending.remove(0, headEnd + 4 + length);
            return response;
        }
        // Waits at least 1 ms, and gives up only when the peer has gone and nothing is left to
        // read.
        if (!m_socket.waitForReadyRead(qMax<qint64>(1, deadline.remainingTime()))) {
            if (m_socket.state() != QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0) {
                break;
            }
        }
        m_pending += m_socket.readAll();
    }
    return Response{};
}

HttpTestClient::Response HttpTestClient::post(const QByteArray& path, const QByteArray& body, const QByteArray& token)
{
    QByteArray request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!token.isEmpty()) {
        request += "Authorization: Bearer " + token + "\r\n";
    }
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return exchange(request);
}

HttpTestClient::Response HttpTestClient::statement(const QString& provider, const QString& mode, const QString& sql,
                                                   const QByteArray& token)
{
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("sql"), sql}}).toJson(QJsonDocument::Compact);
    return post("/v1/providers/" + provider.toLatin1() + '/' + mode.toLatin1(), body, token);
}

bool HttpTestClient::waitForClose(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        m_socket.waitForReadyRead(50);
        m_socket.readAll();
    }
    return m_socket.state() != QAbstractSocket::ConnectedState;
}
