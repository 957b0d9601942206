/*
 * Counts the checks taken in an atomic, runs each on the pool and posts its result back to this
 * object's thread through a queued call.
 */
#include "passwordchecks.h"

#include "passwords.h"

PasswordChecks::PasswordChecks(Options options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
    m_pool.setMaxThreadCount(options.threads);
}

PasswordChecks::~PasswordChecks()
{
    m_pool.clear();
    m_pool.waitForDone();
}

bool PasswordChecks::check(const QString& storedHash, const QString& password, std::function<void(bool matches)> done)
{
    // Reserves a place first and gives it back when over the bound, so callers racing each other
    // cannot together pass maxPending.
    if (m_pending.fetchAndAddRelaxed(1) >= m_options.maxPending) {
        m_pending.fetchAndSubRelaxed(1);
        return false;
    }
    m_pool.start([this, storedHash, password, done = std::move(done)] {
        const bool matches = Passwords::verifyUser(storedHash, password);
        m_pending.fetchAndSubRelaxed(1);
        QMetaObject::invokeMethod(this, [done, matches] { done(matches); }, Qt::QueuedConnection);
    });
    return true;
}
