#pragma once

#include <QString>

#include <functional>
#include <optional>

class Prompter;

// The report-interval limit: while on, the reporting-interval commands never send an interval
// below a vehicle's own minimum. Switched on freely, off only with the terminal-setting password.
class IntervalLock {
public:
    static inline const QString LockedCaption = QStringLiteral("回放间隔[解锁]");
    static inline const QString UnlockedCaption = QStringLiteral("回放间隔[锁定]");

    // askPassword shows the password dialog: nothing when cancelled.
    IntervalLock(Prompter& prompter, std::function<std::optional<QString>()> askPassword);

    // At every sign-in: the lock on, with the server's terminal-setting password.
    void signedIn(const QString& terminalSetPassword);
    bool IntervalLimitOn() const { return m_on; }
    // What a click of the lock button will do.
    QString caption() const { return m_on ? LockedCaption : UnlockedCaption; }

    void dxbar_dmjg_limitebtClick();

private:
    Prompter& m_prompter;
    std::function<std::optional<QString>()> m_askPassword;
    QString m_password;
    bool m_on = true;
};
