/*
 * Starts a fixed number of threads that each build their own AppService and then take jobs from
 * one shared queue under one mutex; a single wait condition signals start-up progress, new jobs
 * and stopping. The constructor waits for every thread to finish making its service and throws the
 * first error recorded.
 */
#include "requestpool.h"

#include "appservice.h"

#include <QThread>

#include <cstdio>

RequestPool::RequestPool(int threads, const MakeService& makeService)
    : m_starting(threads)
{
    for (int i = 0; i < threads; ++i) {
        m_threads.emplace_back(QThread::create([this, makeService] { work(makeService); }));
        m_threads.back()->start();
    }
    QMutexLocker lock(&m_mutex);
    // Waits until every thread has counted itself down, whether its MakeService succeeded or
    // threw.
    while (m_starting > 0) {
        m_changed.wait(&m_mutex);
    }
    if (!m_startError.isEmpty()) {
        const QString error = m_startError;
        // stop takes the same mutex, so the lock is released first.
        lock.unlock();
        stop();
        throw std::runtime_error(error.toStdString());
    }
}

RequestPool::~RequestPool()
{
    stop();
}

void RequestPool::run(Job job)
{
    const QMutexLocker lock(&m_mutex);
    m_jobs.push_back(std::move(job));
    m_changed.wakeAll();
}

void RequestPool::stop()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_changed.wakeAll();
    }
    for (const std::unique_ptr<QThread>& thread : m_threads) {
        thread->wait();
    }
    m_threads.clear();
}

void RequestPool::work(const MakeService& makeService)
{
    std::unique_ptr<AppService> service;
    QString error;
    try {
        service = makeService();
    } catch (const std::exception& failed) {
        error = QString::fromLocal8Bit(failed.what());
    }
    QMutexLocker lock(&m_mutex);
    if (!error.isEmpty() && m_startError.isEmpty()) {
        m_startError = error;
    }
    --m_starting;
    m_changed.wakeAll();
    // A thread whose MakeService threw has no service and leaves at once.
    while (service) {
        while (m_jobs.empty() && !m_stopping) {
            m_changed.wait(&m_mutex);
        }
        // Reached only when stopping with an empty queue, so jobs queued before stop still run.
        if (m_jobs.empty()) {
            break;
        }
        const Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The job runs unlocked so that other workers and run() are not held up.
        lock.unlock();
        try {
            job(*service);
        } catch (const std::exception& failed) {
            std::fprintf(stderr, "appserver: a worker's job failed: %s\n", failed.what());
        }
        lock.relock();
    }
}
