#pragma once

#include "httprequestparser.h"
#include "httpserver.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

// One client's connection: reads a request, waits for its answer, writes it and only then reads
// the next, and reads nothing while too much of its answers is unsent or while it is held back.
// A peer that stops reading is thus held up by TCP rather than by the server's memory.
class HttpConnection final : public QObject {
    Q_OBJECT

public:
    enum class Role { Pending, Working, Leaving };

    HttpConnection(QTcpSocket* socket, const HttpServer::Limits& limits, QObject* parent);

    // Reads what came with the connection.
    void start();
    Role role() const { return m_role; }
    void setRole(Role role) { m_role = role; }
    // Writes the answer to the request in hand and goes on with the next.
    void answer(const HttpResponse& response);
    // Writes the answer and closes the connection.
    void finish(const HttpResponse& response);

signals:
    void requested(HttpRequest request);
    void closed();

private:
    void pump();
    bool unsentBeyondBound() const;

    QTcpSocket* m_socket;
    const HttpServer::Limits& m_limits;
    HttpRequestParser m_parser;
    Role m_role = Role::Pending;
    bool m_inFlight = false;
    bool m_keepAlive = true;
    bool m_holding = false;
    bool m_finishing = false;
    // Runs while a request is owed: from the start, or from the first byte of a later one.
    QTimer m_requestTimer;
    // Runs while nothing happens: no request begun, or answers not taken.
    QTimer m_idleTimer;
};
