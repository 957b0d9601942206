#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;

// Terminal connections by the ten thousand on the thread that made the object: one epoll set
// watched through one notifier, a few dozen bytes a connection while it is idle. Writes go out
// at once; what the system does not take waits, up to a bound.
class Jt808Sockets final : public QObject {
    Q_OBJECT

public:
    struct Options {
        int maxConnections = 100000;
        // Bytes waiting for a terminal that does not read, beyond which it is closed.
        qsizetype maxUnsent = 64 * 1024;
    };
    struct Handler {
        std::function<void(quint64 connection, const QString& peer)> opened;
        std::function<void(quint64 connection, QByteArrayView data)> received;
        // After the connection is gone; not called for a close asked for by close().
        std::function<void(quint64 connection, const QString& why)> closed;
    };

    Jt808Sockets(Options options, Handler handler, QObject* parent = nullptr);
    ~Jt808Sockets() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return m_port; }

    // False when the connection is gone or was closed for what it left unsent.
    bool send(quint64 connection, QByteArrayView bytes);
    void close(quint64 connection);

private:
    struct Connection;

    void ready();
    void accept();
    void readFrom(Connection& connection);
    void flush(Connection& connection);
    void watchWrites(Connection& connection, bool on);
    void drop(quint64 id, const QString& why);

    const Options m_options;
    const Handler m_handler;
    int m_epoll = -1;
    int m_listener = -1;
    quint16 m_port = 0;
    quint64 m_lastId = 0;
    QSocketNotifier* m_notifier = nullptr;
    std::unordered_map<quint64, std::unique_ptr<Connection>> m_connections;
};
