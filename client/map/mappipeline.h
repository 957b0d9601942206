#pragma once

#include "mapchannels.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AddressStep;
class MapDisplayStep;

// The "数据读取" thread: one line per channel from input to output each pass, waking the
// display thread of the channel.
class TditushowReadThread final : public QThread {
public:
    TditushowReadThread(MapChannels& channels, QSemaphore& mapSemaphore, QSemaphore& addressSemaphore);

protected:
    void run() override;

private:
    MapChannels& m_channels;
    QSemaphore& m_mapSemaphore;
    QSemaphore& m_addressSemaphore;
};

// A display thread ("GPS监控" for the map, the address thread): takes the next line of its
// channels and has the main thread handle it, or waits for the transfer thread's wake-up.
class StepThread final : public QThread {
public:
    using Take = std::function<std::optional<MapChannels::MapLine>()>;
    // Runs on the main thread; the thread waits for it.
    using Handle = std::function<void(const MapChannels::MapLine&)>;

    StepThread(const QString& name, Take take, QSemaphore& wakeUp, int waitMs, QObject& mainThreadObject, Handle handle);

protected:
    void run() override;

private:
    Take m_take;
    QSemaphore& m_wakeUp;
    int m_waitMs;
    QObject& m_mainThreadObject;
    Handle m_handle;
};

// The map and address pipeline on the main thread: the watchdogs that start the three threads
// and start them again when they have ended, the queue counts once a second, the orderly end.
class MapPipeline final : public QObject {
    Q_OBJECT

public:
    MapPipeline(MapChannels& channels, MapDisplayStep& mapStep, AddressStep& addressStep, QObject* parent = nullptr);
    ~MapPipeline() override;

    // The watchdogs and the counts start ticking.
    void start();
    // Threads told to end and waited for, queues emptied.
    void stop();

    QThread* transferThread() const { return m_transfer.thread.get(); }
    QThread* mapThread() const { return m_map.thread.get(); }
    QThread* addressThread() const { return m_address.thread.get(); }

signals:
    // "MB:", "CMB:", "AB:" and "CAB:": the waiting lines; -1 before the queues exist.
    void mapCountsChanged(qsizetype mapLines, qsizetype activeLines);
    void addressCountsChanged(qsizetype addressLines, qsizetype activeLines);

private:
    // What a watchdog writes when it starts its thread.
    struct WatchTexts {
        QString starting;
        QString started;
        QString restarting;
        QString restarted;
        QString startFailed;
        QString restartFailed;
    };
    struct Worker {
        std::unique_ptr<QThread> thread;
        QTimer watch;
        WatchTexts texts;
        // Empties the queues the thread owns before it (re)starts.
        std::function<void()> clear;
        std::function<std::unique_ptr<QThread>()> make;
    };

    void check(Worker& worker);
    void end(Worker& worker);

    MapChannels& m_channels;
    QSemaphore m_mapSemaphore;
    QSemaphore m_addressSemaphore;
    Worker m_transfer;
    Worker m_map;
    Worker m_address;
    QTimer m_counts;
    std::atomic<bool> m_stopping = false;
};
