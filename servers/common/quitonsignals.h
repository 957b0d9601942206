#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the application's event loop on SIGTERM or SIGINT, so that a server stops the way it
// stops at the end of main: everything it holds is written before it exits. One per process.
class QuitOnSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};
