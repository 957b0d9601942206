#include "userconcurrency.h"

UserConcurrency::UserConcurrency(int perUser)
    : m_perUser(perUser)
{
}

bool UserConcurrency::tryEnter(const QString& user)
{
    const QMutexLocker lock(&m_mutex);
    int& running = m_running[user];
    if (running >= m_perUser) {
        return false;
    }
    ++running;
    return true;
}

void UserConcurrency::leave(const QString& user)
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_running.find(user);
    if (found != m_running.end() && --*found <= 0) {
        m_running.erase(found);
    }
}
