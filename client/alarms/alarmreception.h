#pragma once

#include "linkrecords.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <mutex>

class AlarmTableModel;
class Clock;
class Registries;
struct MonitorFlags;
struct SysConfig;

// "接收报警：": everything, the message table and the logs only, or nothing.
enum class AlarmReceiving { Full, Half, Off };

// The count in an alarm name: the text between its first "：" and the first "次" after it; "0"
// for a name without "：".
QString AlarmCountOf(const QString& name);
// The type in an alarm name: the text before its first "("; empty without one.
QString AlarmTypeNameOf(const QString& name);

// What arrives with alarm reports: the message table and the logs always, then, unless the
// same alarm of the vehicle was shown a moment ago, the vehicle's row of the alarm table.
class AlarmReception {
public:
    // The message table and its archive, as for any business message.
    using MessageSink =
        std::function<void(int vehicleId, int typeCode, const QString& content, const QString& description, const QDateTime& time)>;
    // Stores the alarm in the alarm log; false when it could not.
    using AlarmArchive = std::function<bool(const QString& plate, const QString& target, const TAlarmData& alarm)>;

    // Counter values from this on start again at 0.
    static constexpr qint64 CounterLimit = 900000000;

    AlarmReception(Registries& registries, AlarmTableModel& alarms, const SysConfig& config, const MonitorFlags& flags,
                   const Clock& clock);

    AlarmReceiving receiving = AlarmReceiving::Full;
    // The signed-in user's type; monitoring operators (2) receive no alarms.
    int userType = 0;
    MessageSink MessageListAdd;
    MessageSink ArchiveMessageIfOn;
    AlarmArchive ArchiveAlarm;

    // During a reload of the vehicle list the alarm is held, to be received when it ends.
    void OnRecvAlarmOperation(const QString& target, const TAlarmData& alarm);
    // The alarms held during the reload that just ended, in the order they came.
    void ReceiveHeld();
    // The hold-back forgets every vehicle, as after a reload of the vehicle list.
    void EmptyBuffers();

    // When the latest alarm was shown; invalid before the first.
    const QDateTime& lastAlarmTime() const { return m_lastAlarmTime; }
    // Alarm reports received.
    qint64 alarmCounter() const { return m_counter; }

private:
    // A vehicle's last shown alarm (Talarmcar).
    struct Shown {
        QDateTime time;
        QString description;
    };

    void record(int vehicleId, const QString& target, const TAlarmData& alarm);
    bool passesHoldBack(int vehicleId, const TAlarmData& alarm, const QDateTime& now);
    void show(int vehicleId, const TAlarmData& alarm, const QDateTime& now);

    Registries& m_registries;
    AlarmTableModel& m_alarms;
    const SysConfig& m_config;
    const MonitorFlags& m_flags;
    const Clock& m_clock;
    QHash<int, Shown> m_normalAlarmBuffer;
    QHash<int, Shown> m_abnormalAlarmBuffer;
    std::mutex m_abnormalLock;
    QDateTime m_lastAlarmTime;
    qint64 m_counter = 0;
    // A reload takes seconds; this many alarms is far more than a fleet raises meanwhile.
    static constexpr qsizetype MaxHeld = 100000;
    std::deque<std::pair<QString, TAlarmData>> m_held;
};
