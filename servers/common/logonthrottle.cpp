/*
 * Counts failed log-ons per user name under a mutex and turns the count into a wait. There is none
 * for the first freeFailures, then firstDelayMs doubled per further failure up to maxDelayMs, and
 * lockOutSeconds once lockOutFailures is reached. admit compares that wait with the time since the
 * last failure. failed adds to the count and logs when a name starts being slowed or locked out.
 * succeeded forgets the name. Entries older than lockOutSeconds count as gone, and the table is
 * kept below MaxNames.
 */
#include "logonthrottle.h"

#include "clock.h"
#include "textutil.h"

#include <algorithm>

namespace {

// A name as it may appear in the log: short, on one line.
QString loggedName(const QString& userName)
{
    // Characters that cannot be printed become '?', so a name cannot break the log line.
    QString shown = ShownText(userName, 40);
    for (QChar& c : shown) {
        if (!c.isPrint()) {
            c = u'?';
        }
    }
    return u'"' + shown + u'"';
}

} // namespace

LogOnThrottle::LogOnThrottle(const Clock& clock, Policy policy, Log log)
    : m_clock(clock)
    , m_policy(policy)
    , m_log(std::move(log))
{
}

bool LogOnThrottle::expired(const Failures& failures, const QDateTime& now) const
{
    return failures.last.secsTo(now) >= m_policy.lockOutSeconds;
}

qint64 LogOnThrottle::delayMs(int count) const
{
    if (count < m_policy.freeFailures) {
        return 0;
    }
    // Capped at 30 doublings so the shift cannot overflow; with defaults, count 3 waits 1000 ms, 4
    // waits 2000 ms, and 9 would wait 64000 ms but is capped to 60000.
    const qint64 doublings = std::min<qint64>(count - m_policy.freeFailures, 30);
    return std::min(m_policy.firstDelayMs << doublings, m_policy.maxDelayMs);
}

LogOnThrottle::Admission LogOnThrottle::admit(const QString& userName)
{
    const QDateTime now = m_clock.now();
    const QMutexLocker lock(&m_mutex);
    const auto found = m_failures.constFind(userName);
    if (found == m_failures.cend()) {
        return {};
    }
    // A stale entry is dropped here too, so a name is free once lockOutSeconds have passed since
    // its last failure.
    if (expired(*found, now)) {
        m_failures.erase(found);
        return {};
    }
    const bool lockedOut = found->count >= m_policy.lockOutFailures;
    const qint64 waitMs = lockedOut ? m_policy.lockOutSeconds * 1000 : delayMs(found->count);
    // The wait runs from the last failure: with count 4 (2000 ms) and the failure 500 ms ago, 1500
    // ms remain.
    const qint64 retryAfterMs = waitMs - found->last.msecsTo(now);
    if (retryAfterMs <= 0) {
        return {};
    }
    return {false, retryAfterMs, lockedOut};
}

void LogOnThrottle::failed(const QString& userName)
{
    const QDateTime now = m_clock.now();
    QMutexLocker lock(&m_mutex);
    auto found = m_failures.find(userName);
    if (found == m_failures.end()) {
        // Room is made only before a new name is inserted; an expired entry restarts its count at
        // zero.
        makeRoom(now);
        found = m_failures.insert(userName, {});
    } else if (expired(*found, now)) {
        *found = {};
    }
    found->last = now;
    const int count = ++found->count;
    // Unlocked before logging, so the log callback runs outside the mutex.
    lock.unlock();
    // Equality logs each threshold once, as the count reaches it.
    if (count == m_policy.lockOutFailures) {
        m_log(QStringLiteral("logon: %1 locked out for %2 s after %3 failed attempts")
                  .arg(loggedName(userName))
                  .arg(m_policy.lockOutSeconds)
                  .arg(count));
    } else if (count == m_policy.freeFailures) {
        m_log(QStringLiteral("logon: %1 slowed down after %2 failed attempts").arg(loggedName(userName)).arg(count));
    }
}

void LogOnThrottle::succeeded(const QString& userName)
{
    const QMutexLocker lock(&m_mutex);
    m_failures.remove(userName);
}

void LogOnThrottle::makeRoom(const QDateTime& now)
{
    if (m_failures.size() < MaxNames) {
        return;
    }
    m_failures.removeIf([&](const auto& entry) { return expired(entry.value(), now); });
    if (m_failures.size() < MaxNames) {
        return;
    }
    // With nothing expired, the name with the oldest last failure is forgotten, found by a linear
    // scan.
    const auto oldest = std::min_element(m_failures.cbegin(), m_failures.cend(),
                                         [](const Failures& a, const Failures& b) { return a.last < b.last; });
    m_failures.erase(oldest);
}

QString LogOnThrottle::refusal(const Admission& admission)
{
    // Rounds up, so 1001 ms is told as 2 seconds.
    const qint64 seconds = (admission.retryAfterMs + 999) / 1000;
    return admission.lockedOut ? QStringLiteral("登录失败次数过多，用户已被暂时锁定，请%1秒后再试").arg(seconds)
                               : QStringLiteral("登录失败次数过多，请%1秒后再试").arg(seconds);
}
