/*
 * Runs every terminal connection through one epoll set whose descriptor a QSocketNotifier watches,
 * so the Qt event loop calls ready() whenever any socket has something pending. ready() sorts the
 * events: the listener's tag leads to accept(), which takes every queued connection and tells the
 * handler, and a connection's events lead to flush() for waiting writes and readFrom() for input,
 * which passes the bytes to the handler. Connections live in m_connections by id, and any handler
 * call may close them, so code after a callback looks the id up again rather than trusting a
 * reference. close() ends a connection without telling the handler; drop() ends it and reports
 * why.
 */
#include "jt808sockets.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

// One accepted socket. The id doubles as its epoll tag, and the address and port are kept in host
// order. unsent holds bytes the system did not take, which flush() writes out while watchingWrites
// keeps EPOLLOUT in the mask.
struct Jt808Sockets::Connection {
    quint64 id = 0;
    int fd = -1;
    quint32 address = 0;
    quint16 port = 0;
    QByteArray unsent;
    bool watchingWrites = false;
};

namespace {

// The listener's tag in the epoll set; connection ids start at 1.
constexpr quint64 ListenerTag = 0;
// Bytes taken per recv; readFrom() reads at most four of these, 64 KiB, per readiness.
constexpr qsizetype ReadChunk = 16 * 1024;
// How long the listener rests when the process is out of files.
constexpr int AcceptPauseMs = 500;

// address is in host order, as QHostAddress's quint32 constructor takes it.
QString peerText(quint32 address, quint16 port)
{
    return QHostAddress(address).toString() + u':' + QString::number(port);
}

} // namespace

// If epoll_create1 fails, m_epoll stays at -1 and listen() refuses.
Jt808Sockets::Jt808Sockets(Options options, Handler handler, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_handler(std::move(handler))
    , m_epoll(epoll_create1(EPOLL_CLOEXEC))
{
}

Jt808Sockets::~Jt808Sockets()
{
    for (const auto& [id, connection] : m_connections) {
        ::close(connection->fd);
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
    if (m_epoll >= 0) {
        ::close(m_epoll);
    }
}

bool Jt808Sockets::listen(const QHostAddress& address, quint16 port)
{
    // Only IPv4 is served, and a second listen() on the same object fails.
    if (m_epoll < 0 || m_listener >= 0 || address.protocol() != QAbstractSocket::IPv4Protocol) {
        return false;
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(address.toIPv4Address());
    socklen_t length = sizeof where;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = ListenerTag;
    // Port 0 lets the system pick one; getsockname reads back the port actually bound, which
    // port() then reports.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(m_listener, 4096) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length) != 0
        || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listener, &event) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return false;
    }
    m_port = ntohs(where.sin_port);
    // The notifier watches the epoll descriptor itself, which turns readable whenever any
    // registered socket has an event, so one notifier serves every connection.
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Jt808Sockets::ready);
    return true;
}

void Jt808Sockets::ready()
{
    std::array<epoll_event, 256> events;
    // A zero timeout never blocks the event loop. With more than 256 events pending, the rest stay
    // ready and the notifier fires again.
    const int count = ::epoll_wait(m_epoll, events.data(), int(events.size()), 0);
    for (int i = 0; i < count; ++i) {
        const quint64 id = events[size_t(i)].data.u64;
        if (id == ListenerTag) {
            accept();
            continue;
        }
        const auto found = m_connections.find(id);
        // An event may still name a connection that a handler callback closed earlier in this
        // batch.
        if (found == m_connections.end()) {
            continue;
        }
        Connection& connection = *found->second;
        if ((events[size_t(i)].events & EPOLLOUT) != 0) {
            flush(connection);
        }
        // flush() may have dropped the connection and left the reference dangling, so the id is
        // checked again before reading. A hang-up or error also goes to readFrom(), whose recv
        // then reports it.
        if ((events[size_t(i)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 && m_connections.contains(id)) {
            readFrom(connection);
        }
    }
}

void Jt808Sockets::accept()
{
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // Accepts until the queue is empty, which ends the loop through the fd < 0 return.
        const int fd = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) {
            // The connection stays queued and the listener readable: unwatched for a while, or the loop would spin.
            epoll_event paused{};
            paused.data.u64 = ListenerTag;
            ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listener, &paused);
            QTimer::singleShot(AcceptPauseMs, this, [this] {
                epoll_event event{};
                event.events = EPOLLIN;
                event.data.u64 = ListenerTag;
                ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listener, &event);
            });
        }
        if (fd < 0) {
            return;
        }
        // Beyond maxConnections the peer is accepted only to be closed at once, so it leaves the
        // queue rather than waking the listener again.
        if (qsizetype(m_connections.size()) >= m_options.maxConnections) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        // Ids start at 1 and only grow, so none equals ListenerTag and a reused descriptor never
        // gets an old id.
        connection->id = ++m_lastId;
        connection->fd = fd;
        connection->address = ntohl(from.sin_addr.s_addr);
        connection->port = ntohs(from.sin_port);
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = connection->id;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            continue;
        }
        const quint64 id = connection->id;
        const QString peer = peerText(connection->address, connection->port);
        m_connections.emplace(id, std::move(connection));
        // The connection is in the map before the handler hears of it, so the handler may already
        // send to it or close it.
        m_handler.opened(id, peer);
    }
}

void Jt808Sockets::readFrom(Connection& connection)
{
    const quint64 id = connection.id;
    char buffer[ReadChunk];
    // A terminal that sends without pause is read a chunk a turn, so the others get theirs.
    for (int turn = 0; turn < 4; ++turn) {
        const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            m_handler.received(id, QByteArrayView(buffer, got));
            // The handler may have closed the connection, which frees the Connection behind the
            // reference.
            if (!m_connections.contains(id)) {
                return;
            }
            // A short read means the socket is empty for now. A full chunk may mean there is more,
            // read on the next turn or, after four turns, on the next readiness.
            if (got < ssize_t(sizeof buffer)) {
                return;
            }
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        }
        // recv returning 0 means the terminal closed its side.
        drop(id, got == 0 ? QStringLiteral("closed by the terminal") : QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
}

bool Jt808Sockets::send(quint64 id, QByteArrayView bytes)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end()) {
        return false;
    }
    Connection& connection = *found->second;
    // With bytes already waiting, new ones join the queue instead of being sent, so they never
    // overtake it. The total is bounded: 60 KiB waiting plus 8 KiB new exceeds the 64 KiB default
    // and closes the connection.
    if (!connection.unsent.isEmpty()) {
        if (connection.unsent.size() + bytes.size() > m_options.maxUnsent) {
            drop(id, QStringLiteral("%1 bytes unsent").arg(connection.unsent.size() + bytes.size()));
            return false;
        }
        connection.unsent.append(bytes);
        return true;
    }
    const ssize_t sent = ::send(connection.fd, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        drop(id, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A write that would block counts as nothing sent, and all of it is kept.
    const qsizetype done = qMax<qsizetype>(sent, 0);
    if (done < bytes.size()) {
        if (bytes.size() - done > m_options.maxUnsent) {
            drop(id, QStringLiteral("%1 bytes unsent").arg(bytes.size() - done));
            return false;
        }
        // The view is copied, since the caller's bytes need not outlive this call.
        connection.unsent = bytes.sliced(done).toByteArray();
        watchWrites(connection, true);
    }
    return true;
}

void Jt808Sockets::flush(Connection& connection)
{
    while (!connection.unsent.isEmpty()) {
        const ssize_t sent = ::send(connection.fd, connection.unsent.constData(), size_t(connection.unsent.size()), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                drop(connection.id, QString::fromLocal8Bit(std::strerror(errno)));
            }
            return;
        }
        connection.unsent.remove(0, sent);
    }
    // Assigning an empty array releases the buffer's capacity. EPOLLOUT is then taken out of the
    // mask, or the level-triggered set would report the writable socket on every turn.
    connection.unsent = QByteArray();
    watchWrites(connection, false);
}

void Jt808Sockets::watchWrites(Connection& connection, bool on)
{
    if (connection.watchingWrites == on) {
        return;
    }
    connection.watchingWrites = on;
    epoll_event event{};
    // EPOLL_CTL_MOD replaces the whole mask, so reads and hang-ups are restated alongside the
    // write flag.
    event.events = EPOLLIN | EPOLLRDHUP | (on ? quint32(EPOLLOUT) : 0u);
    event.data.u64 = connection.id;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, connection.fd, &event);
}

void Jt808Sockets::close(quint64 id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end()) {
        return;
    }
    ::close(found->second->fd);
    // Closing the descriptor also removes it from the epoll set. Unlike in drop(), the handler is
    // not told.
    m_connections.erase(found);
}

void Jt808Sockets::drop(quint64 id, const QString& why)
{
    close(id);
    m_handler.closed(id, why);
}
