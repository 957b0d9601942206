/*
 * Two threads share one LinkSession. The read thread appends each received block to it and records
 * when it last read. The processing thread takes chunks from it and hands each one to the client
 * on the main thread, waiting until that chunk is processed, so chunks reach processChunk one at a
 * time.
 */
#include "gisthreads.h"

#include "clock.h"
#include "linksession.h"
#include "tbgisidtcpclient.h"

#include <QSemaphore>

#include <memory>

namespace {

constexpr qsizetype ReadSize = 64 * 1024;
constexpr int IdleWaitMs = 200;
constexpr int HandOverCheckMs = 50;

} // namespace

TIdGisReadThread::TIdGisReadThread(TtbGisIdTCPClient& client, LinkSession& session, const Clock& clock)
    : m_client(client)
    , m_session(session)
    , m_clock(clock)
    , m_lastRead(clock.now().toMSecsSinceEpoch())
{
    setObjectName(QStringLiteral("TIdGisReadThread"));
}

QDateTime TIdGisReadThread::lastReadTime() const
{
    return QDateTime::fromMSecsSinceEpoch(m_lastRead);
}

void TIdGisReadThread::run()
{
    QByteArray buffer(ReadSize, Qt::Uninitialized);
    while (!m_stop) {
        const qsizetype received = m_session.connection().receive(buffer.data(), buffer.size());
        // A closed connection or a receive of zero or less ends reading.
        if (received <= 0 || !m_session.connection().isOpen()) {
            break;
        }
        m_pendingCount = int(m_session.append(QByteArray(buffer.constData(), received)));
        m_lastRead = m_clock.now().toMSecsSinceEpoch();
        msleep(1);
    }
    // Reported only when the loop ended by itself, not when m_stop was set.
    if (!m_stop) {
        m_client.readFailed(m_session);
    }
}

TIdGisDowithThread::TIdGisDowithThread(TtbGisIdTCPClient& client, LinkSession& session)
    : m_client(client)
    , m_session(session)
{
    setObjectName(QStringLiteral("TIdGisDowithThread"));
}

void TIdGisDowithThread::run()
{
    while (!m_session.isAbandoned()) {
        if (std::optional<QByteArray> chunk = m_session.takeFirst()) {
            if (!handOver(*chunk)) {
                return;
            }
        } else if (m_session.connection().isOpen()) {
            // Waits at most 200 ms, so abandonment is noticed soon even without traffic.
            m_session.waitForChunk(IdleWaitMs);
        } else {
            return;
        }
    }
}

// Blocks until the main thread has processed the chunk; gives up only when the client goes
// away, whose destruction then discards the pending call.
bool TIdGisDowithThread::handOver(const QByteArray& chunk)
{
    // Shared so the semaphore outlives this call when the thread gives up before the queued call
    // runs.
    auto done = std::make_shared<QSemaphore>();
    TtbGisIdTCPClient* client = &m_client;
    QMetaObject::invokeMethod(
        client,
        [client, chunk, done] {
            client->processChunk(chunk);
            done->release();
        },
        Qt::QueuedConnection);
    while (!done->tryAcquire(1, HandOverCheckMs)) {
        if (m_session.isAbandoned()) {
            return false;
        }
    }
    return true;
}
