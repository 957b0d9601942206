#pragma once

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class MapChannels;
class MapDisplayStep;

// The "数据读取" thread: one line per channel from input to output each pass, waking the
// display thread of the channel.
class TditushowReadThread final : public QThread {
public:
    TditushowReadThread(MapChannels& channels, QSemaphore& mapSemaphore);

protected:
    void run() override;

private:
    MapChannels& m_channels;
    QSemaphore& m_mapSemaphore;
};

// The "GPS监控" thread: takes the channels' lines in their order and has the main thread show
// each.
class TditushowDowithThread final : public QThread {
public:
    // show runs on the main thread; the thread waits for it.
    using Show = std::function<void(const QString& line, bool remove, bool active)>;

    TditushowDowithThread(MapChannels& channels, QSemaphore& semaphore, QObject& mainThreadObject, Show show);

protected:
    void run() override;

private:
    MapChannels& m_channels;
    QSemaphore& m_semaphore;
    QObject& m_mainThreadObject;
    Show m_show;
};

// The map display pipeline on the main thread: the watchdogs that start the threads and start
// them again when they have ended, the queue counts once a second, and the orderly end.
class MapPipeline final : public QObject {
    Q_OBJECT

public:
    MapPipeline(MapChannels& channels, MapDisplayStep& step, QObject* parent = nullptr);
    ~MapPipeline() override;

    // The watchdogs and the counts start ticking.
    void start();
    // Threads told to end and waited for, queues emptied.
    void stop();

    // Ends the map thread as a failure would; for tests.
    QThread* mapThread() const { return m_mapThread.get(); }
    QThread* transferThread() const { return m_transferThread.get(); }

    // "数据读取线程检测" and "GPS监控线程检测".
    void checkTransferThread();
    void checkMapThread();

signals:
    // "MB:" and "CMB:" with the waiting map and active-target lines; -1 before the queues exist.
    void countsChanged(qsizetype mapLines, qsizetype activeLines);

private:
    void endThread(std::unique_ptr<QThread>& thread);

    MapChannels& m_channels;
    MapDisplayStep& m_step;
    std::unique_ptr<QSemaphore> m_mapSemaphore;
    std::unique_ptr<QThread> m_transferThread;
    std::unique_ptr<QThread> m_mapThread;
    std::atomic<bool> m_stopping = false;
    QTimer m_transferWatch;
    QTimer m_mapWatch;
    QTimer m_counts;
};
