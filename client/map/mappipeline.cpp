#include "mappipeline.h"

#include "mapchannels.h"
#include "mapdisplaystep.h"
#include "runlog.h"

#include <QCoreApplication>

#include <exception>

namespace {

constexpr int TransferPauseMs = 3;
// A lost wake-up costs at most this long.
constexpr int MapWaitMs = 1000;
constexpr int WatchMs = 500;
constexpr int CountMs = 1000;

} // namespace

TditushowReadThread::TditushowReadThread(MapChannels& channels, QSemaphore& mapSemaphore)
    : m_channels(channels)
    , m_mapSemaphore(mapSemaphore)
{
    setObjectName(QStringLiteral("数据读取"));
}

void TditushowReadThread::run()
{
    try {
        while (!isInterruptionRequested()) {
            const MapChannels::Moved moved = m_channels.transferPass();
            if (moved.map > 0) {
                m_mapSemaphore.release(moved.map);
            }
            msleep(TransferPauseMs);
        }
    } catch (const std::exception&) {
        // The watchdog starts a new thread.
    }
}

TditushowDowithThread::TditushowDowithThread(MapChannels& channels, QSemaphore& semaphore, QObject& mainThreadObject,
                                             Show show)
    : m_channels(channels)
    , m_semaphore(semaphore)
    , m_mainThreadObject(mainThreadObject)
    , m_show(std::move(show))
{
    setObjectName(QStringLiteral("GPS监控"));
}

void TditushowDowithThread::run()
{
    try {
        while (!isInterruptionRequested()) {
            const std::optional<MapChannels::MapLine> taken = m_channels.takeMapLine();
            if (!taken) {
                m_semaphore.tryAcquire(1, MapWaitMs);
                continue;
            }
            QMetaObject::invokeMethod(
                &m_mainThreadObject, [this, &taken] { m_show(taken->line, taken->remove, taken->active); },
                Qt::BlockingQueuedConnection);
        }
    } catch (const std::exception&) {
        // The watchdog starts a new thread.
    }
}

MapPipeline::MapPipeline(MapChannels& channels, MapDisplayStep& step, QObject* parent)
    : QObject(parent)
    , m_channels(channels)
    , m_step(step)
{
    m_transferWatch.setInterval(WatchMs);
    m_mapWatch.setInterval(WatchMs);
    m_counts.setInterval(CountMs);
    connect(&m_transferWatch, &QTimer::timeout, this, &MapPipeline::checkTransferThread);
    connect(&m_mapWatch, &QTimer::timeout, this, &MapPipeline::checkMapThread);
    connect(&m_counts, &QTimer::timeout, this, [this] {
        const bool exist = m_mapThread != nullptr;
        emit countsChanged(exist ? m_channels.MapChannel.output.size() : -1,
                           exist ? m_channels.ActiveMapChannel.output.size() : -1);
    });
}

MapPipeline::~MapPipeline()
{
    stop();
}

void MapPipeline::start()
{
    m_stopping = false;
    m_transferWatch.start();
    m_mapWatch.start();
    m_counts.start();
}

void MapPipeline::checkTransferThread()
{
    if (m_transferThread && m_transferThread->isRunning()) {
        return;
    }
    const bool restart = m_transferThread != nullptr;
    const QString prefix = QStringLiteral("GPS接收数据缓存处理进程：GPS接收数据缓存处理线程");
    try {
        m_channels.clearInputs();
        m_transferThread.reset();
        WriteLog(prefix + (restart ? QStringLiteral("重启开始!") : QStringLiteral("初始化开始!")));
        if (!m_mapSemaphore) {
            m_mapSemaphore = std::make_unique<QSemaphore>();
        }
        m_transferThread = std::make_unique<TditushowReadThread>(m_channels, *m_mapSemaphore);
        m_transferThread->start();
        WriteLog(prefix + (restart ? QStringLiteral("重启完成!") : QStringLiteral("初始化完成!")));
    } catch (const std::exception&) {
        WriteLog(restart ? QStringLiteral("GPS接收数据缓存处理进程重启出错！") : QStringLiteral("GPS接收数据缓存处理进程初始化出错！"));
    }
}

void MapPipeline::checkMapThread()
{
    if (m_mapThread && m_mapThread->isRunning()) {
        return;
    }
    const bool restart = m_mapThread != nullptr;
    try {
        m_channels.clearMapOutputs();
        m_mapThread.reset();
        WriteLog(restart ? QStringLiteral("地图显示重启进程：地图显示重启线程开始!") : QStringLiteral("地图显示初始进程：地图显示线程初始化开始!"));
        if (!m_mapSemaphore) {
            m_mapSemaphore = std::make_unique<QSemaphore>();
        }
        m_step.MapDisplayStarted = true;
        m_mapThread = std::make_unique<TditushowDowithThread>(
            m_channels, *m_mapSemaphore, *this, [this](const QString& line, bool remove, bool active) {
                if (!m_stopping) {
                    m_step.run(line, remove, active);
                }
            });
        m_mapThread->start();
        WriteLog(restart ? QStringLiteral("地图显示重启进程：地图显示重启线程完成!") : QStringLiteral("地图显示初始进程：地图显示线程初始化完成!"));
    } catch (const std::exception&) {
        WriteLog(restart ? QStringLiteral("地图显示重启进程出错！") : QStringLiteral("地图显示初始进程出错！"));
    }
}

void MapPipeline::endThread(std::unique_ptr<QThread>& thread)
{
    if (!thread) {
        return;
    }
    thread->requestInterruption();
    if (m_mapSemaphore) {
        m_mapSemaphore->release();
    }
    // A thread may be waiting for the main thread to show its line: events go on meanwhile.
    while (!thread->wait(10)) {
        QCoreApplication::processEvents();
    }
    thread.reset();
}

void MapPipeline::stop()
{
    m_stopping = true;
    m_transferWatch.stop();
    m_mapWatch.stop();
    m_counts.stop();
    endThread(m_mapThread);
    m_channels.clearMapOutputs();
    endThread(m_transferThread);
    m_channels.clearInputs();
    m_mapSemaphore.reset();
}
