#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

class Clock;

// Slows down password guessing: once a user name has failed a few times its next attempts must
// wait longer and longer, and after many failures it is locked out for a while. Unknown names are
// counted like known ones, so that the answers do not tell which names exist. Safe to use from
// several threads.
class LogOnThrottle {
public:
    struct Policy {
        // Failures of one name before its attempts are slowed.
        qint64 freeFailures = 3;
        // The wait after the first slowed failure, doubled with each further one up to maxDelayMs.
        qint64 firstDelayMs = 1000;
        qint64 maxDelayMs = 60000;
        // Failures within lockOutSeconds that lock the name out for lockOutSeconds.
        qint64 lockOutFailures = 10;
        qint64 lockOutSeconds = 900;
        // A connection waits this long after a failed attempt before its next one is looked at.
        qint64 connectionWaitMs = 1000;
    };
    struct Admission {
        bool allowed = true;
        qint64 retryAfterMs = 0;
        bool lockedOut = false;
    };
    using Log = std::function<void(const QString&)>;

    // Names remembered at once; beyond, the oldest failures are forgotten first.
    static constexpr qsizetype MaxNames = 100000;

    LogOnThrottle(const Clock& clock, Policy policy, Log log);

    // Asked before a password is checked; an attempt that is not allowed is refused unchecked.
    Admission admit(const QString& userName);
    void failed(const QString& userName);
    void succeeded(const QString& userName);

    const Policy& policy() const { return m_policy; }
    // What the user is told when an attempt is not allowed.
    static QString refusal(const Admission& admission);

private:
    struct Failures {
        int count = 0;
        QDateTime last;
    };
    bool expired(const Failures& failures, const QDateTime& now) const;
    qint64 delayMs(int count) const;
    void makeRoom(const QDateTime& now);

    const Clock& m_clock;
    const Policy m_policy;
    const Log m_log;
    QMutex m_mutex;
    QHash<QString, Failures> m_failures;
};
