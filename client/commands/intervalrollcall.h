#pragma once

#include "rollcallpacing.h"

#include <QList>
#include <QString>

#include <functional>

class LinkSender;
class Registries;
struct TCarInfo;

// A vehicle to call: its number, its plate upper-cased and its row in the grid it was chosen in.
struct RollCallEntry {
    int vehicleId = 0;
    QString plate;
    int row = -1;
};

// "间隔点名": calls the chosen vehicles one per pause, so that many roll calls do not flood the
// GPS server; each called vehicle goes into the live table. The end of the list ends the calls
// and closes the window, unless the list loops.
class IntervalRollCall final : public RollCallPacing {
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

    void setLoop(bool loop) { m_loop = loop; }
    const QString& status() const { return m_status; }
    int progress() const { return m_progress; }

private:
    void call() override;
    void advance() override;

    QList<RollCallEntry> m_entries;
    const Registries& m_registries;
    LinkSender& m_link;
    Hooks m_hooks;
    qsizetype m_index = -1;
    bool m_loop = false;
    QString m_status = ReadyText;
    int m_progress = 0;
};
