#pragma once

#include "queueitems.h"
#include "tcpconnection.h"

#include <QMutex>
#include <QSemaphore>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>

class TIdGisReadThread;
class TIdGisDowithThread;

// What one connection shares between the link client and its read and processing threads:
// the connection, the queue of received chunks and the "TcpClient Recv Semaphore" that counts
// them. A new connection gets a new session, so old threads never see new chunks. The queue
// holds at most MaxQueuedBytes (plus the chunk that reaches past it): when the main thread
// falls behind, the read thread waits and the server's sending is held back by TCP.
class LinkSession {
public:
    static constexpr qsizetype MaxQueuedBytes = 4 * 1024 * 1024;

    explicit LinkSession(std::unique_ptr<TcpConnection> connection);
    ~LinkSession();

    TcpConnection& connection() { return *m_connection; }

    // Queues a chunk unless the session is closed, first waiting while the queue is full; the
    // queue length afterwards.
    qsizetype append(QByteArray chunk);
    qsizetype queuedBytes() const;
    // The oldest chunk, if any.
    std::optional<QByteArray> takeFirst();
    void ClearQueue();

    // Stops taking chunks, empties the queue and ends the connection; the threads end by
    // themselves.
    void close();
    // The client is going away: the threads end at once without touching it.
    void abandon();
    bool isAbandoned() const { return m_abandoned; }
    // Wakes the processing thread or lets it wait at most timeoutMs.
    void waitForChunk(int timeoutMs) { m_semaphore.tryAcquire(1, timeoutMs); }

    std::unique_ptr<TIdGisReadThread> readThread;
    std::unique_ptr<TIdGisDowithThread> dowithThread;

    bool threadsRunning() const;

private:
    std::unique_ptr<TcpConnection> m_connection;
    mutable QMutex m_queueLock;
    QWaitCondition m_queueRoom;
    std::deque<TBufItem> m_queue;
    qsizetype m_queuedBytes = 0;
    bool m_closed = false;
    QSemaphore m_semaphore;
    std::atomic<bool> m_abandoned{false};
};
