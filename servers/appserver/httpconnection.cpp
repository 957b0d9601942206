/*
 * Drives one client socket through repeated request and answer cycles using two single-shot
 * timers. pump reads and parses only while no request is in flight, no hold is pending, no close
 * has begun and unsent output is within bound. A complete request is emitted as requested, and
 * reading stops until answer or finish is called. answer writes the response and resumes pumping,
 * after holdMs if that is set; finish writes a closing response and disconnects. The request timer
 * bounds how long a request may take to arrive, and the idle timer aborts a socket that stays
 * silent or stops taking output.
 */
#include "httpconnection.h"

#include <QTcpSocket>

namespace {

// Bytes taken from the socket at once. Its read buffer holds no more either, so that what a
// connection not being read sends waits in TCP.
constexpr qint64 ReadChunk = 64 * 1024;

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const HttpServer::Limits& limits, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_limits(limits)
{
    // The connection owns the socket from here, so deleting the connection deletes the socket too.
    m_socket->setParent(this);
    m_socket->setReadBufferSize(ReadChunk);
    m_requestTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        finish(HttpServer::errorResponse(408, QStringLiteral("request not received in time")));
    });
    // An idle timeout aborts the socket outright instead of sending an answer, since the peer is
    // either silent or not reading.
    connect(&m_idleTimer, &QTimer::timeout, m_socket, &QTcpSocket::abort);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::pump);
    // Pumping again on bytesWritten lets reading resume once the backlog falls back under
    // maxUnsentBytes.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::closed);
    m_requestTimer.start(int(m_limits.requestTimeoutMs));
}

void HttpConnection::start()
{
    pump();
}

bool HttpConnection::unsentBeyondBound() const
{
    return m_socket->bytesToWrite() > m_limits.maxUnsentBytes;
}

void HttpConnection::pump()
{
    if (m_inFlight || m_holding || m_finishing) {
        return;
    }
    if (unsentBeyondBound()) {
        // Each step of progress in sending restarts the wait.
        m_requestTimer.stop();
        m_idleTimer.start(int(m_limits.idleTimeoutMs));
        return;
    }
    HttpRequestParser::State state = m_parser.state();
    // Reads up to 64 KiB at a time until a request is complete, the parser fails or the socket is
    // drained; bytes past a complete request stay in the socket for the next round.
    while (state == HttpRequestParser::State::NeedMore) {
        const QByteArray bytes = m_socket->read(ReadChunk);
        if (bytes.isEmpty()) {
            break;
        }
        state = m_parser.feed(bytes);
    }
    if (state == HttpRequestParser::State::Failed) {
        const int status = m_parser.errorStatus();
        finish(HttpServer::errorResponse(status, QString::fromLatin1(HttpServer::reasonPhrase(status))));
        return;
    }
    if (state == HttpRequestParser::State::Complete) {
        m_requestTimer.stop();
        m_idleTimer.stop();
        HttpRequest request = m_parser.take();
        m_keepAlive = request.keepAlive();
        m_inFlight = true;
        emit requested(std::move(request));
        return;
    }
    // A pending connection keeps the request timer started in the constructor running, so a slow
    // trickle of bytes cannot extend its time.
    if (m_role == Role::Pending) {
        // Its time runs from the start.
        return;
    }
    // Mid-request the request timer is not restarted, so the rest must arrive within
    // requestTimeoutMs of when the partial request was first seen; between requests only the idle
    // timer runs.
    if (m_parser.hasPartialRequest()) {
        m_idleTimer.stop();
        if (!m_requestTimer.isActive()) {
            m_requestTimer.start(int(m_limits.requestTimeoutMs));
        }
    } else {
        m_requestTimer.stop();
        if (!m_idleTimer.isActive()) {
            m_idleTimer.start(int(m_limits.idleTimeoutMs));
        }
    }
}

void HttpConnection::answer(const HttpResponse& response)
{
    m_inFlight = false;
    if (!m_keepAlive) {
        finish(response);
        return;
    }
    m_socket->write(SerialiseResponse(response, true));
    // A held connection reads nothing until holdMs has passed, though the answer is already queued
    // to send.
    if (response.holdMs > 0) {
        m_holding = true;
        QTimer::singleShot(response.holdMs, this, [this] {
            m_holding = false;
            pump();
        });
        return;
    }
    pump();
}

void HttpConnection::finish(const HttpResponse& response)
{
    m_finishing = true;
    m_inFlight = false;
    m_requestTimer.stop();
    // A peer that does not take the last answer is cut off after the idle time.
    m_idleTimer.start(int(m_limits.idleTimeoutMs));
    m_socket->write(SerialiseResponse(response, false));
    // disconnectFromHost closes only after the written bytes are sent; the disconnected signal
    // then reaches closed.
    m_socket->disconnectFromHost();
}
