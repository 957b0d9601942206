#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class LinkSender;
class Registries;
struct MonitorFlags;
struct SysConfig;
struct TCarInfo;

// A vehicle to call: its number, its plate upper-cased and its row in the grid it was chosen in.
struct RollCallEntry {
    int vehicleId = 0;
    QString plate;
    int row = -1;
};

// "间隔点名": calls the chosen vehicles one per tick, so that many roll calls do not flood the
// GPS server; each called vehicle goes into the live table. "开始" and "暂停" toggle the timer,
// "停止" ends it, and the end of the list ends it too unless the list loops.
class IntervalRollCall final : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(TCarInfo&)> AddToLiveTable;
        // Selects the entry's row in its grid.
        std::function<void(int row)> focusRow;
    };
    static inline const QString ReadyText = QStringLiteral("点击开始，进行点名操作！");

    IntervalRollCall(QList<RollCallEntry> entries, const Registries& registries, LinkSender& link, const MonitorFlags& flags,
                     SysConfig& config, Hooks hooks, QObject* parent = nullptr);

    // The pause from the settings, in milliseconds.
    int pause() const;
    // Every change is stored in the settings at once.
    void jiangetimeChange(int milliseconds);
    void setLoop(bool loop) { m_loop = loop; }

    // "开始" while paused or not started, "暂停" while running.
    void pausebtClick();
    void stopbtClick();
    void dianmingTimerTimer();
    // One call: the next vehicle.
    void dianmingbtClick();

    bool running() const { return m_timer.isActive(); }
    // What the start button shows.
    QString startCaption() const { return running() ? QStringLiteral("暂停") : QStringLiteral("开始"); }
    const QString& status() const { return m_status; }
    int progress() const { return m_progress; }

signals:
    void changed();
    // The list is done or "停止" was pressed: the window closes.
    void finished();

private:
    void stop();

    QList<RollCallEntry> m_entries;
    const Registries& m_registries;
    LinkSender& m_link;
    const MonitorFlags& m_flags;
    SysConfig& m_config;
    Hooks m_hooks;
    QTimer m_timer;
    qsizetype m_index = -1;
    bool m_loop = false;
    bool m_busy = false;
    bool m_stopped = false;
    QString m_status = ReadyText;
    int m_progress = 0;
};
