#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

struct MonitorFlags;
struct SysConfig;

// The pace of a roll call: one step per pause while running; no step while the last one still
// lets events run, while the vehicle data reload, or once stopped. "开始" and "暂停" toggle it.
// Each window keeps its own pause, which starts from the setting and is stored back into it at
// every change for the windows to come.
class RollCallPacing : public QObject {
    Q_OBJECT

public:
    RollCallPacing(const MonitorFlags& flags, SysConfig& config, QObject* parent = nullptr);

    // In milliseconds.
    int pause() const { return m_pause; }
    void jiangetimeChange(int milliseconds);

    // "开始" while paused or not started, "暂停" while running.
    void pausebtClick();
    void stopbtClick();
    void dianmingTimerTimer();
    // One step now, unless stopped, reloading or busy.
    void dianmingbtClick();

    bool running() const { return m_timer.isActive(); }
    QString startCaption() const { return running() ? QStringLiteral("暂停") : QStringLiteral("开始"); }

signals:
    void changed();
    // "停止", or a list that closes its window at its end.
    void finished();

protected:
    // Whether "开始" may start; may tell the user why not.
    virtual bool canStart() { return true; }
    // A step calls the current entry, then moves on; it moves on also when the call failed, so
    // that one bad entry does not hold the list.
    virtual void call() = 0;
    virtual void advance() = 0;
    // Ends the calls; the window stays.
    void stop();

private:
    const MonitorFlags& m_flags;
    SysConfig& m_config;
    QTimer m_timer;
    int m_pause;
    bool m_busy = false;
    bool m_stopped = false;
};
