#pragma once

#include "pumpwait.h"

#include <QObject>

// Waits on a server without letting the user in: while it waits, input to every window of the
// program is dropped and the busy cursor shows, while timers, repaints and socket events go
// on. A click or key meant for a window would otherwise start a second server call inside the
// first.
class HeldInputWait final : public QObject, public PumpWait {
    Q_OBJECT

public:
    explicit HeldInputWait(PumpWait& inner);

    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) override;
    void pump() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Hold;

    PumpWait& m_inner;
    int m_holds = 0;
};
