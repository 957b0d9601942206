/*
 * Accepts clients on a loopback port chosen by the system and pairs each one with a fresh
 * connection to the real server. Client bytes pass straight through and are recorded. Server
 * bytes, and the server's disconnect, reach the client only after m_delayMs.
 */
#include "slowrelay.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

SlowRelay::SlowRelay(quint16 serverPort, int delayMs)
    : m_serverPort(serverPort)
    , m_delayMs(delayMs)
{
    // Port 0 lets the system choose the port, which port() reports.
    m_listener.listen(QHostAddress::LocalHost, 0);
    connect(&m_listener, &QTcpServer::newConnection, this, &SlowRelay::relay);
}

qsizetype SlowRelay::sentCount(QByteArrayView text) const
{
    return m_sent.count(text);
}

void SlowRelay::relay()
{
    while (QTcpSocket* client = m_listener.nextPendingConnection()) {
        // Parented to the client, so it is deleted together with the client.
        auto* server = new QTcpSocket(client);
        QPointer<QTcpSocket> clientSide(client);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        connect(client, &QTcpSocket::readyRead, server, [this, client, server] {
            const QByteArray bytes = client->readAll();
            m_sent += bytes;
            server->write(bytes);
        });
        connect(server, &QTcpSocket::readyRead, client, [this, server, clientSide] {
            const QByteArray bytes = server->readAll();
            // The timer's context is the client, so a pending delivery is dropped if the client is
            // gone.
            QTimer::singleShot(m_delayMs, clientSide, [clientSide, bytes] {
                if (clientSide) {
                    clientSide->write(bytes);
                }
            });
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(server, &QTcpSocket::disconnected, client, [clientSide, this] {
            // Uses the same delay as the data, so the close reaches the client after the answers
            // that came before it.
            QTimer::singleShot(m_delayMs, clientSide, [clientSide] {
                if (clientSide) {
                    clientSide->disconnectFromHost();
                }
            });
        });
    }
}
