/*
 * Opens and drives one TCP stream over POSIX sockets. open resolves the host, builds the family's
 * sockaddr, connects with an optional timeout and hands the descriptor to a TcpConnection, which
 * owns it and closes it in its destructor. The socket stays blocking so one thread can wait in
 * receive. send writes under a mutex with non-blocking calls and poll, so senders neither
 * interleave nor outlast their deadline. shutdown clears the shared open flag and wakes both
 * sides.
 */
#include "tcpconnection.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A literal address is used without a lookup; otherwise only the first address found is taken.
// error is written only when nothing resolves, so the caller's pointer must be valid then.
std::optional<QHostAddress> resolve(const QString& host, QString* error)
{
    QHostAddress address;
    if (address.setAddress(host)) {
        return address;
    }
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.addresses().isEmpty()) {
        *error = info.errorString();
        return std::nullopt;
    }
    return info.addresses().first();
}

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// Anything not IPv6 is built as IPv4; length tells connect how many bytes of storage to read.
SocketAddress socketAddress(const QHostAddress& address, quint16 port)
{
    SocketAddress result;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&result.storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof(bytes.c));
        result.length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&result.storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        result.length = sizeof(sockaddr_in);
    }
    return result;
}

// A connect that gives up after timeoutMs; the socket is blocking again afterwards.
int connectWithin(int socket, const SocketAddress& address, int timeoutMs)
{
    // A negative timeout means a plain blocking connect, returning 0 or the errno.
    if (timeoutMs < 0) {
        return ::connect(socket, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0 ? 0 : errno;
    }
    const int flags = fcntl(socket, F_GETFL);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    // Non-blocking connect normally reports EINPROGRESS; writability marks completion and SO_ERROR
    // then holds the outcome, 0 on success. A poll returning 0 becomes ETIMEDOUT, a failed poll
    // keeps its errno, and any other connect error is returned as is.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd waiting{socket, POLLOUT, 0};
            const int ready = poll(&waiting, 1, timeoutMs);
            socklen_t length = sizeof(error);
            if (ready == 1) {
                getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
            } else {
                error = ready == 0 ? ETIMEDOUT : errno;
            }
        }
    }
    // Restored on every path so that receive keeps blocking.
    fcntl(socket, F_SETFL, flags);
    return error;
}

} // namespace

std::unique_ptr<TcpConnection> TcpConnection::open(const QString& host, quint16 port, int timeoutMs, QString* error)
{
    const std::optional<QHostAddress> address = resolve(host, error);
    if (!address) {
        return nullptr;
    }
    const SocketAddress target = socketAddress(*address, port);
    // SOCK_CLOEXEC keeps the descriptor out of child processes.
    const int socket = ::socket(target.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        *error = systemError(errno);
        return nullptr;
    }
    if (const int failure = connectWithin(socket, target, timeoutMs); failure != 0) {
        *error = systemError(failure);
        ::close(socket);
        return nullptr;
    }
    // Nagle batching is turned off so that short messages leave at once.
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return std::unique_ptr<TcpConnection>(new TcpConnection(socket));
}

TcpConnection::TcpConnection(int socket)
    : m_socket(socket)
{
}

TcpConnection::~TcpConnection()
{
    ::close(m_socket);
}

qsizetype TcpConnection::receive(char* buffer, qsizetype size)
{
    for (;;) {
        // Only an interrupted call is retried; 0 and -1 (with errno) pass straight to the caller.
        const ssize_t received = ::recv(m_socket, buffer, size_t(size), 0);
        if (received >= 0 || errno != EINTR) {
            return received;
        }
    }
}

bool TcpConnection::send(QByteArrayView bytes, int timeoutMs)
{
    // One sender at a time, so the bytes of two messages never mix on the stream.
    QMutexLocker lock(&m_sendLock);
    const QDeadlineTimer deadline(timeoutMs);
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0 && m_open) {
        // MSG_DONTWAIT keeps this blocking socket from parking the sender, and MSG_NOSIGNAL turns
        // a closed peer into an error instead of SIGPIPE. A partial write advances the cursor and
        // loops.
        const ssize_t sent = ::send(m_socket, data, size_t(left), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data += sent;
            left -= sent;
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            return false;
        }
        pollfd waiting{m_socket, POLLOUT, 0};
        // Waits for room only until the deadline; with a timeout of -1, remainingTime is -1 and
        // poll waits without end.
        if (deadline.hasExpired() || poll(&waiting, 1, int(deadline.remainingTime())) <= 0) {
            return false;
        }
    }
    // An empty buffer returns true without any call. A shutdown from another thread part way
    // through stops the loop and returns false.
    return left == 0;
}

void TcpConnection::shutdown()
{
    // Cleared before the shutdown call so a sender stops on its next pass. The descriptor stays
    // open until the destructor, so the number a blocked recv uses stays valid.
    m_open = false;
    ::shutdown(m_socket, SHUT_RDWR);
}

QString TcpConnection::localAddress() const
{
    sockaddr_storage storage{};
    socklen_t length = sizeof(storage);
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return {};
    }
    QHostAddress address(reinterpret_cast<const sockaddr*>(&storage));
    const quint16 port = ntohs(storage.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                                              : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    return address.toString() + u':' + QString::number(port);
}
