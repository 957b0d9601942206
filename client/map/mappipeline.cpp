/*
 * Runs the map and address pipeline: a transfer thread moves lines from the input channels to the
 * outputs and releases one semaphore permit per moved line, while two step threads take output
 * lines and hand each to the main thread, blocking until the map display step or the address step
 * has run on it. Each thread has a Worker on the main thread whose half-second timer builds and
 * starts it, or builds and starts a new one once it has ended, emptying the queues it owns first.
 * Nothing runs until start is called. stop sets the stopping flag, ends the step threads before
 * the transfer thread that feeds them, and empties every queue. A second timer emits the queue
 * counts each second.
 */
#include "mappipeline.h"

#include "addressstep.h"
#include "mapchannels.h"
#include "mapdisplaystep.h"
#include "runlog.h"

#include <QCoreApplication>

#include <exception>

namespace {

// The transfer thread sleeps this long between passes, so an idle pass does not spin.
constexpr int TransferPauseMs = 3;
// A lost wake-up costs at most this long.
constexpr int MapWaitMs = 1000;
// The address step thread's longest wait for a wake-up when its channels are empty.
constexpr int AddressWaitMs = 1500;
// How often each watchdog checks whether its thread still runs.
constexpr int WatchMs = 500;
constexpr int CountMs = 1000;

} // namespace

// Wakes the map and address step threads through the two semaphores shared with the pipeline.
TditushowReadThread::TditushowReadThread(MapChannels& channels, QSemaphore& mapSemaphore, QSemaphore& addressSemaphore)
    : m_channels(channels)
    , m_mapSemaphore(mapSemaphore)
    , m_addressSemaphore(addressSemaphore)
{
    setObjectName(QStringLiteral("数据读取"));
}

void TditushowReadThread::run()
{
    try {
        while (!isInterruptionRequested()) {
            // One pass moves at most one line per channel; the counts say how many went to the map
            // and to the address outputs.
            const MapChannels::Moved moved = m_channels.transferPass();
            if (moved.map > 0) {
                // One permit per moved line, so each line can wake its step thread once; for
                // example, two map lines moved in one pass release two permits.
                m_mapSemaphore.release(moved.map);
            }
            if (moved.address > 0) {
                m_addressSemaphore.release(moved.address);
            }
            msleep(TransferPauseMs);
        }
    } catch (const std::exception&) {
        // The watchdog starts a new thread.
    }
}

StepThread::StepThread(const QString& name, Take take, QSemaphore& wakeUp, int waitMs, QObject& mainThreadObject,
                       Handle handle)
    : m_take(std::move(take))
    , m_wakeUp(wakeUp)
    , m_waitMs(waitMs)
    , m_mainThreadObject(mainThreadObject)
    , m_handle(std::move(handle))
{
    setObjectName(name);
}

void StepThread::run()
{
    try {
        while (!isInterruptionRequested()) {
            const std::optional<MapChannels::MapLine> taken = m_take();
            if (!taken) {
                // The wait ends on the transfer thread's permit, on the permit end() releases, or
                // after waitMs, and in each case the loop checks for interruption and takes again.
                m_wakeUp.tryAcquire(1, m_waitMs);
                continue;
            }
            // The lambda holds taken by reference, which stays valid because the blocking
            // connection returns only after the main thread has run the handler.
            QMetaObject::invokeMethod(&m_mainThreadObject, [this, &taken] { m_handle(*taken); }, Qt::BlockingQueuedConnection);
        }
    } catch (const std::exception&) {
        // The watchdog starts a new thread.
    }
}

MapPipeline::MapPipeline(MapChannels& channels, MapDisplayStep& mapStep, AddressStep& addressStep, QObject* parent)
    : QObject(parent)
    , m_channels(channels)
{
    // The six texts fill WatchTexts in order: starting, started, restarting, restarted, start
    // failed, restart failed.
    m_transfer.texts = {u"GPS接收数据缓存处理进程：GPS接收数据缓存处理线程初始化开始!"_qs,
                        u"GPS接收数据缓存处理进程：GPS接收数据缓存处理线程初始化完成!"_qs,
                        u"GPS接收数据缓存处理进程：GPS接收数据缓存处理线程重启开始!"_qs,
                        u"GPS接收数据缓存处理进程：GPS接收数据缓存处理线程重启完成!"_qs,
                        u"GPS接收数据缓存处理进程初始化出错！"_qs,
                        u"GPS接收数据缓存处理进程重启出错！"_qs};
    m_transfer.clear = [this] { m_channels.clearInputs(); };
    m_transfer.make = [this] { return std::make_unique<TditushowReadThread>(m_channels, m_mapSemaphore, m_addressSemaphore); };

    m_map.texts = {u"地图显示初始进程：地图显示线程初始化开始!"_qs, u"地图显示初始进程：地图显示线程初始化完成!"_qs,
                   u"地图显示重启进程：地图显示重启线程开始!"_qs,   u"地图显示重启进程：地图显示重启线程完成!"_qs,
                   u"地图显示初始进程出错！"_qs,                    u"地图显示重启进程出错！"_qs};
    m_map.clear = [this] { m_channels.clearMapOutputs(); };
    // Each time the watchdog builds a map thread, the display step is marked as started.
    m_map.make = [this, &mapStep] {
        mapStep.MapDisplayStarted = true;
        return std::make_unique<StepThread>(
            u"GPS监控"_qs,
            [this] { return m_channels.takeMapLine(); }, m_mapSemaphore, MapWaitMs, *this,
            [this, &mapStep](const MapChannels::MapLine& taken) {
                // Lines that reach the main thread after stop began, such as those handled while
                // end() processes events, are dropped.
                if (!m_stopping) {
                    mapStep.run(taken.line, taken.remove, taken.active);
                }
            });
    };

    m_address.texts = {u"地址解析初始进程：地址解析线程启动开始!"_qs, u"地址解析初始进程：地址解析线程启动完成!"_qs,
                       u"地址解析初始进程：地址解析重启线程开始!"_qs, u"地址解析初始进程：地址解析重启线程完成!"_qs,
                       u"地址解析初始进程出错！"_qs,                  u"地址解析重启进程出错！"_qs};
    m_address.clear = [this] { m_channels.clearAddressOutputs(); };
    m_address.make = [this, &addressStep] {
        addressStep.AddressStarted = true;
        return std::make_unique<StepThread>(
            u"地址解析"_qs,
            [this] { return m_channels.takeAddressLine(); }, m_addressSemaphore, AddressWaitMs, *this,
            [this, &addressStep](const MapChannels::MapLine& taken) {
                if (!m_stopping) {
                    addressStep.run(taken.line, taken.active);
                }
            });
    };

    for (Worker* worker : {&m_transfer, &m_map, &m_address}) {
        worker->watch.setInterval(WatchMs);
        connect(&worker->watch, &QTimer::timeout, this, [this, worker] { check(*worker); });
    }
    m_counts.setInterval(CountMs);
    connect(&m_counts, &QTimer::timeout, this, [this] {
        // -1 while the worker has no thread; both map counts depend on the map worker and both
        // address counts on the address worker.
        const auto count = [](const Worker& worker, const LineQueue& queue) { return worker.thread ? queue.size() : -1; };
        emit mapCountsChanged(count(m_map, m_channels.MapChannel.output), count(m_map, m_channels.ActiveMapChannel.output));
        emit addressCountsChanged(count(m_address, m_channels.AddressChannel.output),
                                  count(m_address, m_channels.ActiveAddressChannel.output));
    });
}

MapPipeline::~MapPipeline()
{
    stop();
}

void MapPipeline::start()
{
    // Cleared so that a pipeline started again after stop hands its lines to the steps once more.
    m_stopping = false;
    for (Worker* worker : {&m_transfer, &m_map, &m_address}) {
        worker->watch.start();
    }
    m_counts.start();
}

void MapPipeline::check(Worker& worker)
{
    // A live thread is left alone; only a missing or ended one is replaced.
    if (worker.thread && worker.thread->isRunning()) {
        return;
    }
    // Distinguishes the first start from a restart for the log. If make throws, thread stays null,
    // so the next tick logs the first-start texts again.
    const bool restart = worker.thread != nullptr;
    try {
        // Queues are emptied before the old thread object is destroyed and the new one built, so
        // the new thread starts with empty outputs.
        worker.clear();
        worker.thread.reset();
        WriteLog(restart ? worker.texts.restarting : worker.texts.starting);
        worker.thread = worker.make();
        worker.thread->start();
        WriteLog(restart ? worker.texts.restarted : worker.texts.started);
    } catch (const std::exception&) {
        WriteLog(restart ? worker.texts.restartFailed : worker.texts.startFailed);
    }
}

void MapPipeline::end(Worker& worker)
{
    worker.watch.stop();
    if (worker.thread) {
        // Each semaphore gets one permit so a step thread waiting in tryAcquire returns at once
        // and sees the request.
        worker.thread->requestInterruption();
        m_mapSemaphore.release();
        m_addressSemaphore.release();
        // A thread may be waiting for the main thread to handle its line: events go on meanwhile.
        while (!worker.thread->wait(10)) {
            // Without these events a step thread blocked on its handler could never return, and
            // wait would never succeed.
            QCoreApplication::processEvents();
        }
        worker.thread.reset();
    }
    worker.clear();
}

void MapPipeline::stop()
{
    // Set first so any line handled while the threads end is ignored.
    m_stopping = true;
    m_counts.stop();
    for (Worker* worker : {&m_map, &m_address, &m_transfer}) {
        end(*worker);
    }
}
