#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class AppService;
class QThread;

// A fixed set of worker threads taking jobs from one queue, each with an AppService of its own
// made on that thread (and so a database connection of its own). The queue holds at most one
// request per connection, which the connection limits bound.
class RequestPool {
public:
    using Job = std::function<void(AppService&)>;
    using MakeService = std::function<std::unique_ptr<AppService>()>;

    // Throws what a thread's MakeService threw when one of them failed.
    RequestPool(int threads, const MakeService& makeService);
    ~RequestPool();
    RequestPool(const RequestPool&) = delete;
    RequestPool& operator=(const RequestPool&) = delete;

    void run(Job job);
    // Lets the queued jobs finish and ends the threads.
    void stop();

private:
    void work(const MakeService& makeService);

    QMutex m_mutex;
    QWaitCondition m_changed;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    int m_starting = 0;
    QString m_startError;
    std::vector<std::unique_ptr<QThread>> m_threads;
};
