#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// At most a fixed number of requests of one kind per user at once, across the worker threads,
// so that one user's long work cannot hold every worker.
class UserConcurrency {
public:
    explicit UserConcurrency(int perUser);

    // False when the user is at the bound; every true is followed by one leave().
    bool tryEnter(const QString& user);
    void leave(const QString& user);

private:
    const int m_perUser;
    QMutex m_mutex;
    QHash<QString, int> m_running;
};
