#pragma once

#include <QByteArray>

// A listening socket on 127.0.0.1 with an ephemeral port that serves one client at a time,
// driven from the test: accept, send, read, close.
class TestTcpServer {
public:
    TestTcpServer();
    ~TestTcpServer();
    TestTcpServer(const TestTcpServer&) = delete;
    TestTcpServer& operator=(const TestTcpServer&) = delete;

    quint16 port() const { return m_port; }
    bool accept(int timeoutMs = 5000);
    bool send(QByteArrayView bytes);
    // What the client sent until at least size bytes arrived or the time ran out.
    QByteArray read(qsizetype size, int timeoutMs = 5000);
    void closeClient();
    void stopListening();

    // A port on 127.0.0.1 that nothing listens on.
    static quint16 closedPort();

private:
    int m_listener = -1;
    int m_client = -1;
    quint16 m_port = 0;
};
