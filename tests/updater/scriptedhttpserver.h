#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// An HTTP server on loopback that answers each request as the test scripts it and keeps
// every request it read. It runs on the test's thread: the code under test pumps events while
// it waits.
class ScriptedHttpServer {
public:
    struct Answer {
        Answer(QByteArray answerBytes, bool closeAfter = false, QByteArray laterBytes = {}, int dripEveryMs = 0)
            : bytes(std::move(answerBytes))
            , close(closeAfter)
            , later(std::move(laterBytes))
            , dripMs(dripEveryMs)
        {
        }

        QByteArray bytes;
        // Close the connection after the answer; otherwise it stays open and silent.
        bool close;
        // Sent a little later, as a block of its own, or a byte every dripMs when that is set.
        QByteArray later;
        int dripMs;
    };
    using Script = std::function<Answer(const QByteArray& request)>;

    explicit ScriptedHttpServer(Script script)
        : m_script(std::move(script))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(*socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    const QList<QByteArray>& requests() const { return m_requests; }
    QByteArrayList requestLines(qsizetype i) const { return m_requests.at(i).split('\n'); }

    static Answer ok(const QByteArray& body)
    {
        return {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body, true};
    }

private:
    void serve(QTcpSocket& socket)
    {
        QByteArray& pending = m_pending[&socket];
        pending += socket.readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QByteArray request = pending.left(end + 4);
        pending.remove(0, end + 4);
        m_requests << request;
        const Answer answer = m_script(request);
        socket.write(answer.bytes);
        if (answer.dripMs > 0) {
            drip(socket, answer.later, answer.dripMs);
        } else if (!answer.later.isEmpty()) {
            QTimer::singleShot(100, &socket, [&socket, later = answer.later] { socket.write(later); });
        }
        if (answer.close) {
            socket.disconnectFromHost();
        }
    }

    static void drip(QTcpSocket& socket, const QByteArray& bytes, int everyMs)
    {
        if (!bytes.isEmpty()) {
            QTimer::singleShot(everyMs, &socket, [&socket, bytes, everyMs] {
                socket.write(bytes.left(1));
                drip(socket, bytes.mid(1), everyMs);
            });
        }
    }

    Script m_script;
    QTcpServer m_server;
    QList<QByteArray> m_requests;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
