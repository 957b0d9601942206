/*
 * Implements the bounded chunk queue of one connection. append blocks the read thread while
 * MaxQueuedBytes or more are queued; takeFirst and ClearQueue free room and wake it; close marks
 * the session closed, empties the queue and wakes every waiter so the threads can end.
 */
#include "linksession.h"

#include "gisthreads.h"

LinkSession::LinkSession(std::unique_ptr<TcpConnection> connection)
    : m_connection(std::move(connection))
{
}

LinkSession::~LinkSession() = default;

qsizetype LinkSession::append(QByteArray chunk)
{
    QMutexLocker lock(&m_queueLock);
    // The check runs again after each wake, because another append may have refilled the queue.
    // Any chunk is accepted once the total is below the limit, so 4 MiB − 1 queued plus a 1 MiB
    // chunk gives 5 MiB − 1.
    while (!m_closed && m_queuedBytes >= MaxQueuedBytes) {
        m_queueRoom.wait(&m_queueLock);
    }
    // 0 tells the caller the chunk was dropped; otherwise the result is at least 1.
    if (m_closed) {
        return 0;
    }
    m_queuedBytes += chunk.size();
    m_queue.push_back(TBufItem{std::move(chunk)});
    // One release per chunk, so each waitForChunk call can take one.
    m_semaphore.release();
    return qsizetype(m_queue.size());
}

qsizetype LinkSession::queuedBytes() const
{
    QMutexLocker lock(&m_queueLock);
    return m_queuedBytes;
}

std::optional<QByteArray> LinkSession::takeFirst()
{
    QMutexLocker lock(&m_queueLock);
    if (m_queue.empty()) {
        return std::nullopt;
    }
    QByteArray chunk = std::move(m_queue.front().chunk);
    m_queue.pop_front();
    m_queuedBytes -= chunk.size();
    m_queueRoom.wakeAll();
    return chunk;
}

void LinkSession::ClearQueue()
{
    QMutexLocker lock(&m_queueLock);
    m_queue.clear();
    m_queuedBytes = 0;
    m_queueRoom.wakeAll();
}

void LinkSession::close()
{
    {
        QMutexLocker lock(&m_queueLock);
        m_closed = true;
        m_queue.clear();
        m_queuedBytes = 0;
        m_queueRoom.wakeAll();
    }
    if (readThread) {
        readThread->requestStop();
    }
    m_connection->shutdown();
    // The extra release wakes a processing thread blocked in waitForChunk at once, instead of
    // after its timeout.
    m_semaphore.release();
}

void LinkSession::abandon()
{
    m_abandoned = true;
    close();
}

bool LinkSession::threadsRunning() const
{
    return (readThread && !readThread->isFinished()) || (dowithThread && !dowithThread->isFinished());
}
