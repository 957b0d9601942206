/*
 * Writes the query's steps to the client's window as text lines over a local socket, each carrying
 * the sequence given to open. Until open connects, send drops every message. close, which the
 * destructor also runs, disconnects and waits up to WaitMs.
 */
#include "clientmessages.h"

#include "historychannel.h"

namespace {

constexpr int WaitMs = 2000;

} // namespace

ClientMessages::~ClientMessages()
{
    close();
}

bool ClientMessages::open(const QString& window, qint64 sequence)
{
    m_sequence = sequence;
    m_socket.connectToServer(HistoryChannel::SocketName(window), QIODevice::WriteOnly);
    return m_socket.waitForConnected(WaitMs);
}

void ClientMessages::status(HistoryEvent event)
{
    send(HistoryChannel::StatusMessage, int(event));
}

void ClientMessages::progress(int position)
{
    send(HistoryChannel::ProgressMessage, position);
}

void ClientMessages::send(int message, qint64 value)
{
    if (m_socket.state() != QLocalSocket::ConnectedState) {
        return;
    }
    m_socket.write(QByteArray::number(message) + ' ' + QByteArray::number(m_sequence) + ' ' + QByteArray::number(value) + '\n');
    // Blocks up to WaitMs for each line, so a stalled window delays each step by at most that
    // long.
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
