#pragma once

#include <QAtomicInteger>
#include <QObject>
#include <QThreadPool>

#include <functional>

// Argon2id checks of log-on passwords on a small pool of threads, so that the event thread
// never hashes. The checks waiting are bounded; beyond, a check is not taken.
class PasswordChecks final : public QObject {
    Q_OBJECT

public:
    struct Options {
        int threads = 2;
        // Checks running or waiting for a thread.
        int maxPending = 16;
    };

    explicit PasswordChecks(Options options, QObject* parent = nullptr);
    // Checks not begun are given up; those running are waited for.
    ~PasswordChecks() override;

    // Checks the password against the stored hash (empty for an unknown user, which costs as much
    // and fails) and calls done with whether it matches, on this object's thread. False when
    // too many checks wait: done is not called.
    bool check(const QString& storedHash, const QString& password, std::function<void(bool matches)> done);

private:
    const Options m_options;
    QThreadPool m_pool;
    QAtomicInteger<int> m_pending;
};
