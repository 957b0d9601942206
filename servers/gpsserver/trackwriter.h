#pragma once

#include "writebatch.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Stores the GPS server's records on a thread of its own, with its own database connection, so
// that the event thread never waits for the database. Whatever was queued while a write ran is
// written together in the next transaction. The queue is bounded: a producer that finds it full
// waits; nothing queued is ever dropped, a failed write is tried again.
class TrackWriter {
public:
    struct Options {
        // Records queued or being written; beyond this the producers wait.
        qsizetype maxQueued = 500000;
        // The pause before a failed write is tried again.
        int retryMs = 1000;
    };
    using Log = std::function<void(const QString&)>;

    // Opens the writer's connection; throws StorageError when it cannot.
    TrackWriter(const QString& databaseUrl, Options options, Log log);
    // Writes everything queued, then stops.
    ~TrackWriter();
    TrackWriter(const TrackWriter&) = delete;
    TrackWriter& operator=(const TrackWriter&) = delete;

    // Whether records may be queued now without waiting.
    bool hasRoom() const;
    // Queues the records, waiting while the queue is full.
    void push(WriteBatch batch);
    // Relayed operations are announced when they are stored, as this server instance's.
    void setRelay(const QString& instance);

private:
    void run(const QString& databaseUrl, std::function<void(const QString&)> opened);
    // The records queued so far, joined, and the instance to announce them as; no records when
    // stopping with nothing left.
    WriteBatch take(QString& relayInstance);
    void written();

    const Options m_options;
    const Log m_log;
    mutable std::mutex m_mutex;
    std::condition_variable m_queuedOrStopping;
    std::condition_variable m_room;
    std::deque<WriteBatch> m_queue;
    // Queued and being written.
    qsizetype m_held = 0;
    qsizetype m_writing = 0;
    bool m_stopping = false;
    QString m_relayInstance;
    std::thread m_thread;
};
