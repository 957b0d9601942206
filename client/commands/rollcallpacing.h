#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

struct MonitorFlags;
struct SysConfig;

// The pace of a roll call: one step per pause while running; no step while the last one still
// lets events run, while the vehicle data reload, or once stopped. "开始" and "暂停" toggle it;
// the pause is a setting, stored at every change.
class RollCallPacing : public QObject {
    Q_OBJECT

public:
    RollCallPacing(const MonitorFlags& flags, SysConfig& config, QObject* parent = nullptr);

    // In milliseconds.
    int pause() const;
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
    virtual void step() = 0;
    // Ends the calls; the window stays.
    void stop();

private:
    const MonitorFlags& m_flags;
    SysConfig& m_config;
    QTimer m_timer;
    bool m_busy = false;
    bool m_stopped = false;
};
