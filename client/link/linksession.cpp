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
    if (m_closed) {
        return 0;
    }
    m_queue.push_back(TBufItem{std::move(chunk)});
    m_semaphore.release();
    return qsizetype(m_queue.size());
}

std::optional<QByteArray> LinkSession::takeFirst()
{
    QMutexLocker lock(&m_queueLock);
    if (m_queue.empty()) {
        return std::nullopt;
    }
    QByteArray chunk = std::move(m_queue.front().chunk);
    m_queue.pop_front();
    return chunk;
}

void LinkSession::ClearQueue()
{
    QMutexLocker lock(&m_queueLock);
    m_queue.clear();
}

void LinkSession::close()
{
    {
        QMutexLocker lock(&m_queueLock);
        m_closed = true;
        m_queue.clear();
    }
    if (readThread) {
        readThread->requestStop();
    }
    m_connection->shutdown();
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
