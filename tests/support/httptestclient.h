#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QTcpSocket>

// A blocking HTTP/1.1 client for tests: one connection, requests one after another.
class HttpTestClient {
public:
    struct Response {
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(QByteArrayView name) const;
        QJsonObject json() const;
    };

    explicit HttpTestClient(quint16 port);

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Sends raw bytes and reads one response (status 0 when none came).
    Response exchange(const QByteArray& request, int timeoutMs = 10000);
    Response post(const QByteArray& path, const QByteArray& body, const QByteArray& token = {});
    // The provider statement call of the application server.
    Response statement(const QString& provider, const QString& mode, const QString& sql, const QByteArray& token = {});
    // Reads until the server closes the connection; whether it did within the time.
    bool waitForClose(int timeoutMs = 10000);
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_pending;
};
