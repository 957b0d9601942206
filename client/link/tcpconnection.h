#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

// One TCP connection on a blocking socket: one thread blocks in receive while others send.
class TcpConnection {
public:
    // Connects within timeoutMs (-1: as long as the system tries); nullptr and the system's
    // reason when it cannot.
    static std::unique_ptr<TcpConnection> open(const QString& host, quint16 port, int timeoutMs, QString* error);

    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Blocks until data arrives: the byte count, 0 when the peer closed, -1 on an error.
    qsizetype receive(char* buffer, qsizetype size);
    // Sends every byte within timeoutMs or fails: a peer that stops reading must not hold
    // the sender for ever.
    bool send(QByteArrayView bytes, int timeoutMs);
    // Ends the connection both ways; a blocked receive returns.
    void shutdown();
    bool isOpen() const { return m_open; }
    // "address:port" of this end.
    QString localAddress() const;

private:
    explicit TcpConnection(int socket);

    const int m_socket;
    std::atomic<bool> m_open{true};
    QMutex m_sendLock;
};
