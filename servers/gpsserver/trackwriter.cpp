/*
 * Runs one writer thread that opens the database, then loops: take joins every queued batch,
 * FleetRecorder writes it with retries after a pause, and written releases its count so waiting
 * producers resume. Producers and the thread share the queue, the held count and the stopping flag
 * under one mutex, with one condition for new work or stop and one for room.
 */
#include "trackwriter.h"

#include "fleetrecorder.h"
#include "storage.h"

#include <future>

namespace {

// Attempts at a failing write once the server is stopping, before its records are given up.
constexpr int StoppingAttempts = 5;

// The track's index takes each vehicle's fix on a page of its own: with a page per vehicle in
// memory a write never reads one back or spills one before its commit. In KiB.
constexpr int SQLiteCacheKiB = 1024 * 1024;

} // namespace

TrackWriter::TrackWriter(const QString& databaseUrl, Options options, Log log)
    : m_options(options)
    , m_log(std::move(log))
{
    std::promise<QString> opened;
    std::future<QString> error = opened.get_future();
    // The constructor blocks until the thread reports, so the promise captured by reference
    // outlives its use.
    m_thread = std::thread([this, databaseUrl, &opened] {
        run(databaseUrl, [&opened](const QString& failure) { opened.set_value(failure); });
    });
    // An empty text means opened; on failure the thread has already returned and is joined before
    // the error is thrown.
    const QString failure = error.get();
    if (!failure.isEmpty()) {
        m_thread.join();
        throw StorageError(failure.toStdString());
    }
}

TrackWriter::~TrackWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_queuedOrStopping.notify_all();
    m_thread.join();
}

bool TrackWriter::hasRoom() const
{
    const std::lock_guard lock(m_mutex);
    return m_held < m_options.maxQueued;
}

void TrackWriter::push(WriteBatch batch)
{
    if (batch.isEmpty()) {
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        // Admits a batch while held is below the bound, whatever the batch's size: at 499999 of
        // 500000, a batch of ten lifts held to 500009.
        m_room.wait(lock, [this] { return m_held < m_options.maxQueued; });
        m_held += batch.size();
        m_queue.push_back(std::move(batch));
    }
    m_queuedOrStopping.notify_one();
}

void TrackWriter::setRelay(const QString& instance)
{
    const std::lock_guard lock(m_mutex);
    m_relayInstance = instance;
}

WriteBatch TrackWriter::take(QString& relayInstance)
{
    std::unique_lock lock(m_mutex);
    m_queuedOrStopping.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
    WriteBatch joined;
    while (!m_queue.empty()) {
        joined.append(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    // Remembered so that written subtracts exactly what this write took, while batches pushed
    // during it stay counted.
    m_writing = joined.size();
    relayInstance = m_relayInstance;
    return joined;
}

void TrackWriter::written()
{
    {
        const std::lock_guard lock(m_mutex);
        m_held -= m_writing;
        m_writing = 0;
    }
    m_room.notify_all();
}

void TrackWriter::run(const QString& databaseUrl, std::function<void(const QString&)> opened)
{
    std::unique_ptr<Storage> storage;
    try {
        storage = Storage::open(databaseUrl);
        if (storage->dialect() == Storage::Dialect::SQLite) {
            // A negative cache_size is a size in KiB rather than in pages.
            storage->execute(QStringLiteral("PRAGMA cache_size=-%1").arg(SQLiteCacheKiB));
        }
    } catch (const StorageError& error) {
        opened(QString::fromLocal8Bit(error.what()));
        return;
    }
    opened({});
    FleetRecorder recorder(*storage, m_log);
    QString relayInstance;
    // Ends only when take returns an empty batch, which happens once stopping is set and the queue
    // is drained.
    for (WriteBatch batch = take(relayInstance); !batch.isEmpty(); batch = take(relayInstance)) {
        recorder.setRelay(relayInstance);
        for (int attempt = 1;; ++attempt) {
            try {
                recorder.write(batch);
                break;
            } catch (const std::exception& error) {
                m_log(QStringLiteral("gpsserver: %1 records not written yet: %2").arg(batch.size()).arg(QString::fromLocal8Bit(error.what())));
            }
            bool stopping = false;
            {
                const std::lock_guard lock(m_mutex);
                stopping = m_stopping;
            }
            // Attempts count from the batch's first, so a batch that had failed five times before
            // the stop is given up at its next failure.
            if (stopping && attempt >= StoppingAttempts) {
                m_log(QStringLiteral("gpsserver: stopping, %1 records given up").arg(batch.size()));
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(m_options.retryMs));
        }
        written();
    }
}
