#include "clientmessages.h"

namespace {

constexpr int WaitMs = 2000;

} // namespace

QString ClientMessages::serverName(const QString& window)
{
    return QStringLiteral("monitor_client-msg-") + window;
}

ClientMessages::~ClientMessages()
{
    close();
}

bool ClientMessages::open(const QString& window, qint64 sequence)
{
    m_sequence = sequence;
    m_socket.connectToServer(serverName(window), QIODevice::WriteOnly);
    return m_socket.waitForConnected(WaitMs);
}

void ClientMessages::status(HistoryEvent event)
{
    send(StatusMessage, int(event));
}

void ClientMessages::progress(int position)
{
    send(ProgressMessage, position);
}

void ClientMessages::send(int message, qint64 value)
{
    if (m_socket.state() != QLocalSocket::ConnectedState) {
        return;
    }
    m_socket.write(QByteArray::number(message) + ' ' + QByteArray::number(m_sequence) + ' ' + QByteArray::number(value) + '\n');
    m_socket.waitForBytesWritten(WaitMs);
}

void ClientMessages::close()
{
    if (m_socket.state() == QLocalSocket::UnconnectedState) {
        return;
    }
    m_socket.disconnectFromServer();
    if (m_socket.state() != QLocalSocket::UnconnectedState) {
        m_socket.waitForDisconnected(WaitMs);
    }
}
