/*
 * Routes each alarm report. OnRecvAlarmOperation drops it when reception is off or the user is a
 * monitoring operator, and queues it while the vehicle list reloads. Otherwise it counts the
 * report, finds the vehicle by terminal and calls record, which archives the alarm and adds it to
 * the message list. Under full reception, passesHoldBack then checks two per-vehicle buffers to
 * decide whether show updates or appends the vehicle's row of the alarm table. ReceiveHeld replays
 * the queue once the reload ends, and EmptyBuffers resets the hold-back.
 */
#include "alarmreception.h"

#include "alarmtablemodel.h"
#include "carinfo.h"
#include "clock.h"
#include "gridmodel.h"
#include "linkrecords.h"
#include "monitorflags.h"
#include "registries.h"
#include "runlog.h"
#include "sysconfig.h"
#include "textutil.h"

#include <exception>

namespace {

constexpr int MonitoringOperator = 2;
// Put in the handling, result and operator columns of a newly added row.
const QString None = QStringLiteral("无");

// How an alarm class enters the message table, and under which "统计报警记录:" settings.
struct ClassEntry {
    int messageType;
    QStringView description;
    QStringView alsoRecordedWhen;
};

// Classes 10 and 0 reach the message list when the statistics setting is on or equals their
// alsoRecordedWhen. Classes 1, 2 and any other class reach it only when the setting is on, because
// record never matches an empty alsoRecordedWhen. For example, class 7 maps to type 203.
ClassEntry classEntry(int alarmClass)
{
    switch (alarmClass) {
    case 10:
        return {102, u"接收报警此报警已被其它坐席处理中", u"只开启消息"};
    case 0:
        return {101, u"接收被屏蔽的报警信息", u"只开启屏蔽"};
    case 1:
        return {201, u"普通状态报警", {}};
    case 2:
        return {202, u"严重状态报警", {}};
    default:
        return {203, u"未定义状态报警", {}};
    }
}

// Antenna faults and speeding repeat with every report; they are held back apart.
bool isAbnormal(const QString& description)
{
    return description.contains(u"天线开路") || description.contains(u"超速行驶中");
}

// Truncates toward zero, so 1999 ms gives 1 and the hold-back limits compare in whole seconds.
qint64 wholeSecondsBetween(const QDateTime& from, const QDateTime& to)
{
    return from.msecsTo(to) / 1000;
}

} // namespace

// For "超速：3次(x)" the full-width colon is at 2 and 次 at 4, giving mid(3, 1) = "3". A 次 that is
// missing or comes before the colon gives an empty count rather than "0".
QString AlarmCountOf(const QString& name)
{
    const QString trimmed = TrimText(name);
    const qsizetype colon = trimmed.indexOf(u'：');
    if (colon < 0) {
        return QStringLiteral("0");
    }
    const qsizetype times = trimmed.indexOf(u'次');
    if (times <= colon) {
        return {};
    }
    return trimmed.mid(colon + 1, times - colon - 1);
}

// "超速(高速)" gives "超速"; the name is trimmed first, so leading spaces are not part of the type.
QString AlarmTypeNameOf(const QString& name)
{
    const QString trimmed = TrimText(name);
    const qsizetype bracket = trimmed.indexOf(u'(');
    return bracket < 0 ? QString() : trimmed.left(bracket);
}

AlarmReception::AlarmReception(Registries& registries, AlarmTableModel& alarms, const SysConfig& config,
                               const MonitorFlags& flags, const Clock& clock)
    : m_registries(registries)
    , m_alarms(alarms)
    , m_config(config)
    , m_flags(flags)
    , m_clock(clock)
{
}

void AlarmReception::OnRecvAlarmOperation(const QString& target, const TAlarmData& alarm)
{
    // Reports dropped here are not counted in alarmCounter.
    if (receiving == AlarmReceiving::Off || userType == MonitoringOperator) {
        return;
    }
    // Its vehicle is being loaded anew: the alarm waits for the new record, in order.
    if (m_flags.ListRefreshing) {
        // Once MaxHeld reports are queued, further ones during the reload are dropped.
        if (m_held.size() < size_t(MaxHeld)) {
            m_held.emplace_back(target, alarm);
        }
        return;
    }
    // Wraps to 0 after reaching CounterLimit, so the value never exceeds it.
    m_counter = m_counter >= CounterLimit ? 0 : m_counter + 1;
    const TCarInfo* car = m_registries.FindCarByTerminal(target);
    // An unknown terminal is counted but neither recorded nor shown.
    if (car == nullptr) {
        return;
    }
    const int vehicleId = car->vehicleId;
    // Recording comes before the Half check and the hold-back, so every alarm of a known vehicle
    // reaches the logs even when it is not shown.
    record(vehicleId, target, alarm);
    if (receiving == AlarmReceiving::Half) {
        return;
    }
    const QDateTime now = m_clock.now();
    if (!passesHoldBack(vehicleId, alarm, now)) {
        return;
    }
    // Only alarms that pass the hold-back move lastAlarmTime.
    m_lastAlarmTime = now;
    try {
        show(vehicleId, alarm, now);
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("报警数据:") + QString::fromLocal8Bit(error.what()));
    }
}

void AlarmReception::record(int vehicleId, const QString& target, const TAlarmData& alarm)
{
    // Dereferenced unchecked; the caller passes an id it has just found by terminal.
    const TCarInfo& car = *m_registries.FindCarById(vehicleId);
    // An archiving failure, whether thrown or returned, is only logged and does not stop the
    // message-list entry.
    if (m_config.alarm_logflag == SwitchOn && ArchiveAlarm) {
        bool stored = false;
        try {
            stored = ArchiveAlarm(TrimText(car.plate).toUpper(), target, alarm);
        } catch (const std::exception&) {
            stored = false;
        }
        if (!stored) {
            WriteLog(QStringLiteral("报警日志存档出错！说明：[alarmlog_save]！ "));
        }
    }
    const ClassEntry entry = classEntry(alarm.alarmClass);
    const QString content = QStringLiteral("报警：%1 -- [说明：%2]").arg(alarm.alarmName, alarm.alarmDescription);
    const QString description = entry.description.toString();
    const QString& statistics = m_config.alarm_tjbj_flag;
    // With alarm_tjbj_flag equal to "只开启屏蔽", a class 0 alarm enters the message list but a class 1
    // alarm does not.
    if (MessageListAdd && (statistics == SwitchOn || (!entry.alsoRecordedWhen.isEmpty() && statistics == entry.alsoRecordedWhen))) {
        MessageListAdd(vehicleId, entry.messageType, content, description, alarm.alarmTime);
    }
    // Called whatever the statistics setting is.
    if (ArchiveMessageIfOn) {
        ArchiveMessageIfOn(vehicleId, entry.messageType, content, description, alarm.alarmTime);
    }
}

bool AlarmReception::passesHoldBack(int vehicleId, const TAlarmData& alarm, const QDateTime& now)
{
    // An abnormal alarm passes once per Limite_alarmcarlist_value seconds per vehicle, whatever
    // its description. With a limit of 60, a repeat 61 s after the last shown one passes, and one
    // at 60.9 s does not.
    if (isAbnormal(alarm.alarmDescription)) {
        const std::lock_guard lock(m_abnormalLock);
        const auto held = m_abnormalAlarmBuffer.find(vehicleId);
        if (held == m_abnormalAlarmBuffer.end()) {
            m_abnormalAlarmBuffer.insert(vehicleId, {now, alarm.alarmDescription});
            return true;
        }
        if (wholeSecondsBetween(held->time, now) > m_config.Limite_alarmcarlist_value) {
            held->time = now;
            return true;
        }
        return false;
    }
    const auto held = m_normalAlarmBuffer.find(vehicleId);
    if (held == m_normalAlarmBuffer.end()) {
        m_normalAlarmBuffer.insert(vehicleId, {now, alarm.alarmDescription});
        return true;
    }
    // A normal alarm passes when its description differs from the vehicle's last shown one or the
    // normal limit has passed; it then becomes the new mark.
    if (held->description != alarm.alarmDescription
        || wholeSecondsBetween(held->time, now) > m_config.Limite_alarmcarlist_normal_value) {
        *held = {now, alarm.alarmDescription};
        return true;
    }
    return false;
}

void AlarmReception::show(int vehicleId, const TAlarmData& alarm, const QDateTime& now)
{
    const TCarInfo& car = *m_registries.FindCarById(vehicleId);
    // A peer may send megabytes in one field; the row keeps what it shows.
    const QString name = ShownText(TrimText(alarm.alarmName), GridModel::MaxCellLength);
    const QString description = ShownText(TrimText(alarm.alarmDescription), GridModel::MaxCellLength);
    const int row = m_alarms.rowOfKey(vehicleId);
    // Same name and description as the vehicle's row: only the receive time is refreshed, so the
    // serial and handling columns stay.
    if (row >= 0 && m_alarms.record(row).alarmName == name && m_alarms.record(row).alarmDescription == description) {
        m_alarms.change(row, [&now](AlarmRow& shown) { shown.receiveTime = now; });
        return;
    }
    const auto fill = [&](AlarmRow& shown, int serial) {
        shown.serial = serial;
        AlarmTableModel::writeVehicleColumns(shown, car);
        shown.gpsTime = alarm.alarmTime;
        shown.alarmName = name;
        shown.alarmDescription = description;
        shown.count = AlarmCountOf(alarm.alarmName);
        shown.typeName = AlarmTypeNameOf(alarm.alarmName);
        shown.receiveTime = now;
    };
    // A different alarm for an existing row rewrites its alarm and vehicle columns but keeps
    // handling, result and operator.
    if (row >= 0) {
        m_alarms.change(row, [&](AlarmRow& shown) { fill(shown, row + 1); });
        return;
    }
    AlarmRow added;
    added.vehicleId = vehicleId;
    added.handling = None;
    added.handlingResult = None;
    added.operatorName = None;
    // The serial is the 1-based position the row takes at the end.
    fill(added, m_alarms.rowCount() + 1);
    m_alarms.append(std::move(added));
}

void AlarmReception::ReceiveHeld()
{
    while (!m_held.empty() && !m_flags.ListRefreshing) {
        // Replays in arrival order through the full receive path, and stops as soon as a reload
        // begins again.
        const auto [target, alarm] = std::move(m_held.front());
        m_held.pop_front();
        OnRecvAlarmOperation(target, alarm);
    }
}

void AlarmReception::EmptyBuffers()
{
    // Afterwards the next alarm of any vehicle passes the hold-back.
    m_normalAlarmBuffer.clear();
    const std::lock_guard lock(m_abnormalLock);
    m_abnormalAlarmBuffer.clear();
}
