#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

// A TCP relay on 127.0.0.1 in front of a server that holds back each of the server's answers
// for a while, as a slow or distant server would. It runs on the test's event loop, so it
// relays while the code under test lets events run. Everything the clients sent is kept.
class SlowRelay final : public QObject {
    Q_OBJECT

public:
    SlowRelay(quint16 serverPort, int delayMs);

    quint16 port() const { return m_listener.serverPort(); }
    const QByteArray& sent() const { return m_sent; }
    // How often the clients sent the text.
    qsizetype sentCount(QByteArrayView text) const;

private:
    void relay();

    quint16 m_serverPort;
    int m_delayMs;
    QTcpServer m_listener;
    QByteArray m_sent;
};
