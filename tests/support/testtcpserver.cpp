/*
 * A minimal blocking TCP server on raw POSIX sockets, for tests that need byte-level control. It
 * has one listener on a loopback port chosen by the system and at most one accepted client at a
 * time. send and read work on that client.
 */
#include "testtcpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TestTcpServer::TestTcpServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // sin_port is zero, so bind picks a free port, which getsockname then reads back.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(m_listener, 8) == 0) {
        socklen_t length = sizeof(address);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
}

TestTcpServer::~TestTcpServer()
{
    closeClient();
    stopListening();
}

bool TestTcpServer::accept(int timeoutMs)
{
    pollfd waiting{m_listener, POLLIN, 0};
    if (poll(&waiting, 1, timeoutMs) != 1) {
        return false;
    }
    // A new client replaces the previous one, which is closed.
    closeClient();
    m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    return m_client >= 0;
}

bool TestTcpServer::send(QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // With MSG_NOSIGNAL, a closed peer gives a failed send instead of SIGPIPE. Partial sends
        // loop until every byte is out.
        const ssize_t sent = ::send(m_client, bytes.data() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        done += sent;
    }
    return true;
}

QByteArray TestTcpServer::read(qsizetype size, int timeoutMs)
{
    QByteArray received;
    char buffer[4096];
    pollfd waiting{m_client, POLLIN, 0};
    // Each wait may last timeoutMs, so the total time can exceed it. Reads come in chunks of up to
    // 4096 bytes, so the result can be longer than size.
    while (received.size() < size && poll(&waiting, 1, timeoutMs) == 1) {
        const ssize_t count = ::recv(m_client, buffer, sizeof(buffer), 0);
        if (count <= 0) {
            break;
        }
        received.append(buffer, count);
    }
    return received;
}

void TestTcpServer::closeClient()
{
    if (m_client >= 0) {
        ::close(m_client);
        m_client = -1;
    }
}

void TestTcpServer::stopListening()
{
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

quint16 TestTcpServer::closedPort()
{
    // The server closes its listener when it goes out of scope, so right after this call nothing
    // listens on the port.
    TestTcpServer server;
    return server.port();
}
