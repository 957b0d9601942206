/*
 * Owns the current LinkSession and the ended ones whose threads may still run, all under one
 * recursive lock. Connect opens a connection, creates a session and starts its read and processing
 * threads. Disconnect, a failed read and a failed send all go through endSession, which closes the
 * session and moves it to m_endedSessions. reapFinishedSessions drops an ended session once both
 * its threads have finished; the destructor abandons every session and waits for all their
 * threads.
 */
#include "tbgisidtcpclient.h"

#include "gisthreads.h"
#include "linksession.h"
#include "runlog.h"

#include <QHostInfo>

#include <algorithm>

namespace {

const QString ConnectErrorText = QStringLiteral("服务器没有响应。");

} // namespace

EtbIdGisClientConnectError::EtbIdGisClientConnectError()
    : std::runtime_error(ConnectErrorText.toStdString())
{
}

QString EtbIdGisClientConnectError::message() const
{
    return ConnectErrorText;
}

TtbGisIdTCPClient::TtbGisIdTCPClient(const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
    m_decoder.sender = this;
}

TtbGisIdTCPClient::~TtbGisIdTCPClient()
{
    {
        // The handlers are cleared under the lock. endSession raises OnDisconnect under the same
        // lock, so a read thread ending its session meanwhile finds them already cleared.
        QMutexLocker lock(&m_lock);
        OnConnect = nullptr;
        OnDisconnect = nullptr;
        m_decoder.events = LinkEvents();
        if (m_session) {
            m_endedSessions.push_back(std::exchange(m_session, nullptr));
        }
    }
    // All sessions are abandoned before any is waited on, so their threads end side by side.
    for (const std::shared_ptr<LinkSession>& session : m_endedSessions) {
        session->abandon();
    }
    for (const std::shared_ptr<LinkSession>& session : m_endedSessions) {
        for (QThread* thread : {static_cast<QThread*>(session->readThread.get()),
                                static_cast<QThread*>(session->dowithThread.get())}) {
            if (thread != nullptr) {
                // Each session's threads hold references to this client and to the session, so
                // both must outlive the threads.
                thread->wait();
            }
        }
    }
}

void TtbGisIdTCPClient::Connect(int timeoutMs)
{
    if (Connected()) {
        Disconnect();
    }
    // Sessions whose threads have ended are dropped before the new one is added.
    reapFinishedSessions();
    QString reason;
    std::unique_ptr<TcpConnection> connection = TcpConnection::open(Host, Port, timeoutMs, &reason);
    // On failure no session is created and OnConnect is not raised.
    if (!connection) {
        throw EtbIdGisClientConnectError();
    }
    auto session = std::make_shared<LinkSession>(std::move(connection));
    m_decoder.LocalAddress = session->connection().localAddress();
    {
        QMutexLocker lock(&m_lock);
        m_session = session;
    }
    // OnConnect comes before the threads start, so it precedes any processed data and any read
    // failure.
    if (OnConnect) {
        OnConnect();
    }
    session->readThread = std::make_unique<TIdGisReadThread>(*this, *session, m_clock);
    session->dowithThread = std::make_unique<TIdGisDowithThread>(*this, *session);
    session->readThread->start();
    session->dowithThread->start();
}

void TtbGisIdTCPClient::Disconnect()
{
    endSession(nullptr);
    reapFinishedSessions();
}

void TtbGisIdTCPClient::readFailed(LinkSession& session)
{
    endSession(&session);
}

void TtbGisIdTCPClient::endSession(const LinkSession* expected)
{
    QMutexLocker lock(&m_lock);
    // nullptr matches any session. A late failure from an older session's thread does nothing, so
    // it cannot end a newer connection.
    if (!m_session || (expected != nullptr && m_session.get() != expected)) {
        return;
    }
    m_session->close();
    // The session is moved rather than destroyed, because its threads may still run.
    m_endedSessions.push_back(std::exchange(m_session, nullptr));
    // Raised under the lock, so that a destructor running meanwhile cannot miss detaching it.
    if (OnDisconnect) {
        OnDisconnect();
    }
}

// Sessions live until both of their threads have ended.
void TtbGisIdTCPClient::reapFinishedSessions()
{
    QMutexLocker lock(&m_lock);
    std::erase_if(m_endedSessions, [](const std::shared_ptr<LinkSession>& session) {
        return !session->threadsRunning();
    });
}

bool TtbGisIdTCPClient::Connected() const
{
    QMutexLocker lock(&m_lock);
    // A session whose connection has closed counts as not connected.
    return m_session && m_session->connection().isOpen();
}

qsizetype TtbGisIdTCPClient::QueuedBytes() const
{
    QMutexLocker lock(&m_lock);
    return m_session ? m_session->queuedBytes() : 0;
}

int TtbGisIdTCPClient::SendData(int mainType, int subType, const QString& p1, const QString& p2)
{
    int sequence = 0;
    {
        QMutexLocker lock(&m_lock);
        if (!m_session || !m_session->connection().isOpen()) {
            return -1;
        }
        // Taking the number under the lock gives concurrent senders distinct numbers. The number
        // is used up even when the send then fails and −1 is returned.
        sequence = m_sequence.NextSequence();
    }
    return send(LinkEncoder::DataLine(mainType, subType, p1, p2)) ? sequence : -1;
}

void TtbGisIdTCPClient::SendLogon()
{
    // The result is not reported, and the fields are sent as they stand.
    send(LinkEncoder::LogonLine(LogName, LogPwd, QHostInfo::localHostName(), SysV));
}

bool TtbGisIdTCPClient::send(const QByteArray& line)
{
    QMutexLocker lock(&m_lock);
    if (!m_session || !m_session->connection().isOpen()) {
        return false;
    }
    // The copy keeps the session alive while sending outside the lock, so a send taking up to
    // SendTimeoutMs does not hold the lock.
    const std::shared_ptr<LinkSession> session = m_session;
    lock.unlock();
    if (session->connection().send(line, SendTimeoutMs)) {
        return true;
    }
    // Whatever was left unsent, the server's stream is no longer in step: the link check
    // connects again.
    endSession(session.get());
    // endSession is given this session, so it ends it only if it is still the current one.
    return false;
}

void TtbGisIdTCPClient::ClearQueue()
{
    QMutexLocker lock(&m_lock);
    if (m_session) {
        m_session->ClearQueue();
    }
}

const TIdGisReadThread* TtbGisIdTCPClient::GisClientThread() const
{
    QMutexLocker lock(&m_lock);
    return m_session ? m_session->readThread.get() : nullptr;
}

bool TtbGisIdTCPClient::ThreadsRunning() const
{
    QMutexLocker lock(&m_lock);
    // Both the current session and the ended ones are checked.
    return (m_session && m_session->threadsRunning())
        || std::any_of(m_endedSessions.begin(), m_endedSessions.end(),
                       [](const std::shared_ptr<LinkSession>& session) { return session->threadsRunning(); });
}

void TtbGisIdTCPClient::processChunk(const QByteArray& chunk)
{
    // Decoding errors are logged and stop at this method, so the thread that passed the chunk goes
    // on to the next one.
    try {
        m_decoder.ProcessReceived(chunk);
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("处理接收数据：") + QString::fromLocal8Bit(error.what()));
    } catch (...) {
        WriteLog(QStringLiteral("处理接收数据：未知错误"));
    }
}
