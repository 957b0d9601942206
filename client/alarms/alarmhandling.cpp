/*
 * Carries out the operator's alarm actions on selected alarm-table rows. Each public handler turns
 * rows into vehicle ids, refuses to start while another action runs, asks for confirmation when
 * prompts are switched on, then walks the vehicles through forEachRow. For each vehicle still in
 * the table and in the registry, a step sends lines over the link or a command, writes the
 * handling columns and leaves an operation note through the hooks. Exceptions from the steps are
 * logged under the handler's name. Taking moves the shared menu state to handling; closing with a
 * result removes the processed rows and returns it to idle, and menuChanged is emitted only when
 * state or text differ.
 */
#include "alarmhandling.h"

#include "alarmtablemodel.h"
#include "clock.h"
#include "commandsender.h"
#include "datetimetext.h"
#include "linksender.h"
#include "prompter.h"
#include "pumpwait.h"
#include "registries.h"
#include "runlog.h"
#include "sysconfig.h"
#include "textutil.h"

#include <QLocale>

#include <cmath>
#include <exception>

namespace {

// These captions prefix the log line written when a selected vehicle is missing from the registry.
const QString TakeCaption = QStringLiteral("处理当前报警");
const QString MuteCaption = QStringLiteral("屏蔽当前报警");
const QString ClearCaption = QStringLiteral("直接清除报警");
const QString ContactCaption = QStringLiteral("报警联系");
const QString CloseCaption = QStringLiteral("完成报警处理操作");
const QString ContactTitle = QStringLiteral("报警联系提示");
// Serves both as the box's proposed value and as what a cancelled box yields.
const QString DefaultMuteHours = QStringLiteral("0.5");

// Holds the flag while an action runs, also when it ends by an exception.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    // Resets unconditionally, so exactly one object may guard an action; copying is deleted for
    // that reason.
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_flag;
};

void logFailure(const QString& handler, const std::exception& error)
{
    // The exception text is read in the local 8-bit encoding.
    WriteLog(handler + u':' + QString::fromLocal8Bit(error.what()));
}

} // namespace

AlarmHandling::AlarmHandling(AlarmTableModel& alarms, Registries& registries, LinkSender& link, CommandSender& commands,
                             const SysConfig& config, const Clock& clock, Prompter& prompter, PumpWait& pump,
                             AlarmHandlingHooks hooks, QObject* parent)
    : QObject(parent)
    , m_alarms(alarms)
    , m_registries(registries)
    , m_link(link)
    , m_commands(commands)
    , m_config(config)
    , m_clock(clock)
    , m_prompter(prompter)
    , m_pump(pump)
    , m_hooks(std::move(hooks))
{
}

void AlarmHandling::AlarmBSPanel_ActionClick(const QList<int>& rows)
{
    // listAction returns true once the operator has confirmed, even if the work threw or every
    // vehicle was skipped, so the menu moves to handling in those cases too.
    const bool ran = listAction(rows, QStringLiteral("车辆 进行处理报警操作？"), QStringLiteral("处理报警提示"),
                                QStringLiteral("AlarmBSPanel_ActionClick"), [&](const QList<int>& vehicleIds) {
                                    forEachRow(vehicleIds, TakeCaption, [&](TCarInfo& car, const AlarmRow& alarm) {
                                        // The live table gets the vehicle only when a single
                                        // vehicle is taken; with several, only the lines and notes
                                        // go out.
                                        if (vehicleIds.size() == 1 && m_hooks.AddToLiveTable) {
                                            m_hooks.AddToLiveTable(car);
                                        }
                                        m_link.SendData(LinkKinds::AlarmHandling, car.terminalNumber, QStringLiteral("1,0"));
                                        writeHandling(alarm.vehicleId, QStringLiteral("进入报警处理"), QString());
                                        // A roll call, so that the terminal reports where it is now.
                                        m_link.SendData(LinkKinds::TerminalCommand, car.terminalNumber, QStringLiteral("0,0"));
                                        note(car, QStringLiteral("用户向服务器提交处理终端报警:(") + alarm.alarmName + u')');
                                    });
                                });
    if (ran) {
        setState(MenuState::Handling);
    }
}

void AlarmHandling::AlarmBSPanel_StopClick(const QList<int>& rows)
{
    listAction(rows, QStringLiteral("车辆 进行报警屏蔽操作？"), QStringLiteral("报警屏蔽提示"), QStringLiteral("AlarmBSPanel_StopClick"),
               [&](const QList<int>& vehicleIds) {
                   // Asked once for all rows, after the confirmation. On a bad value the work ends
                   // here with no row touched, and listAction's true is ignored.
                   const std::optional<QString> hours = muteHours();
                   if (!hours) {
                       return;
                   }
                   forEachRow(vehicleIds, MuteCaption, [&](TCarInfo& car, const AlarmRow& alarm) {
                       // The line is "2,", then the hours as typed, a comma and the alarm's name,
                       // for example "2,1.5," followed by the name.
                       m_link.SendData(LinkKinds::AlarmHandling, car.terminalNumber,
                                       QStringLiteral("2,") + *hours + u',' + alarm.alarmName);
                       // Taken per row; since events run between rows, each vehicle's text carries
                       // its own time.
                       const QString now = nowText();
                       writeHandling(alarm.vehicleId, QStringLiteral("报警已被屏蔽"),
                                     QStringLiteral("此类报警从（") + now + QStringLiteral("）开始在未来") + *hours
                                         + QStringLiteral("小时内暂不被处理"));
                       note(car, QStringLiteral("此类报警已被屏蔽:(") + alarm.alarmName + QStringLiteral(")从:") + now
                                     + QStringLiteral("开始在未来:") + *hours + QStringLiteral("小时内暂不被处理"));
                   });
               });
}

std::optional<QString> AlarmHandling::muteHours()
{
    // A cancelled box mutes for the default.
    const QString typed =
        m_prompter.inputBox(QStringLiteral("报警屏蔽参数"), QStringLiteral("输入此类报警要屏蔽的最长时间(单位：小时)"), DefaultMuteHours)
            .value_or(DefaultMuteHours)
            .trimmed();
    // The hours travel as a field of the line and are read as a number there.
    bool number = false;
    // Read with a point as the decimal separator whatever the system locale, so "1.5" is accepted.
    const double hours = QLocale::c().toDouble(typed, &number);
    // Refuses text that is not a number, zero, negatives, and infinities or NaN; "0" and "-1" both
    // bring the message.
    if (!number || !std::isfinite(hours) || hours <= 0) {
        m_prompter.messageBox(QStringLiteral("屏蔽时间须为大于0的小时数！"), QStringLiteral("报警屏蔽提示"), PromptIcon::Information,
                              PromptButtons::Ok);
        return std::nullopt;
    }
    // Returns the trimmed text, not the parsed number, so "1.50" is sent and stored as "1.50".
    return typed;
}

void AlarmHandling::AlarmBSPanel_ClearClick(const QList<int>& rows)
{
    listAction(rows, QStringLiteral("车辆 进行清除报警操作？"), QStringLiteral("清除报警提示"), QStringLiteral("AlarmBSPanel_ClearClick"),
               [&](const QList<int>& vehicleIds) {
                   forEachRow(vehicleIds, ClearCaption, [&](TCarInfo& car, const AlarmRow& alarm) {
                       // The handling columns are written before the command goes out, and the
                       // command is addressed by vehicle id rather than terminal number.
                       writeHandling(alarm.vehicleId, QStringLiteral("向终端发送清除报警指令"), QString());
                       m_commands.SendCMD(car.vehicleId, QStringLiteral("6,0"));
                       note(car, QStringLiteral("用户端发送清除终端报警指令"));
                   });
               });
}

bool AlarmHandling::listAction(const QList<int>& rows, const QString& tail, const QString& title, const QString& handler,
                               const std::function<void(const QList<int>& vehicleIds)>& work)
{
    // Rows outside the table are dropped; if none remain, nothing is asked.
    const QList<int> vehicleIds = vehicleIdsOf(rows);
    // Events run between rows can deliver a second click, and that click returns here without
    // touching the flag.
    if (m_running || vehicleIds.isEmpty()) {
        return false;
    }
    // Constructed only after the check: a refused nested call must not own a RunningFlag, or its
    // destructor would clear the running action's flag.
    const RunningFlag running(m_running);
    if (!confirm(vehicleIds.size(), tail, title)) {
        return false;
    }
    try {
        work(vehicleIds);
    } catch (const std::exception& error) {
        logFailure(handler, error);
    }
    return true;
}

void AlarmHandling::AlarmBSPanel_LinkClick(const QList<int>& rows)
{
    const QList<int> vehicleIds = vehicleIdsOf(rows);
    if (m_running || vehicleIds.isEmpty()) {
        return;
    }
    const RunningFlag running(m_running);
    // Uses its own question without the count; with prompts off it goes straight to the
    // one-vehicle check.
    if (promptsOn()
        && m_prompter.messageBox(QStringLiteral("确定对选中的车辆进入报警联系操作？"), ContactTitle, PromptIcon::Question,
                                 PromptButtons::YesNo)
            != PromptAnswer::Yes) {
        return;
    }
    // Checked after the confirmation, so with two or more vehicles the operator is asked first and
    // only then told to pick one.
    if (vehicleIds.size() >= 2) {
        m_prompter.messageBox(QStringLiteral("选择车辆过多,一次只能操作一辆车！！！"), ContactTitle, PromptIcon::Information,
                              PromptButtons::Ok);
        return;
    }
    try {
        forEachRow(vehicleIds, ContactCaption, [&](TCarInfo& car, const AlarmRow& alarm) {
            if (m_hooks.ShowVehicleDetail) {
                m_hooks.ShowVehicleDetail(car);
            }
            // The text holds the plate trimmed and upper-cased, the current time, and the alarm's
            // name and description.
            if (m_hooks.showContactText) {
                m_hooks.showContactText(QStringLiteral("车辆[%1]接收到报警，时间:%2，报警名:%3，报警说明:%4")
                                            .arg(TrimText(car.plate).toUpper(), DateTimeText::formatTime(m_clock.now().time()),
                                                 alarm.alarmName, alarm.alarmDescription));
            }
        });
    } catch (const std::exception& error) {
        logFailure(QStringLiteral("AlarmBSPanel_LinkClick"), error);
    }
}

void AlarmHandling::AlarmBSPanel_resultChange(const QList<int>& rows, const QString& text)
{
    // Stored directly without a signal, so the held text follows every edit, including the ones
    // ignored below.
    m_resultText = text;
    const QString result = TrimText(text);
    const QList<int> vehicleIds = vehicleIdsOf(rows);
    if (m_running || vehicleIds.isEmpty() || result.isEmpty()) {
        return;
    }
    const RunningFlag running(m_running);
    // With 2 rows and the result "已处理", the question reads "确定对选中 2车辆 进行完成报警处理操作 [已处理] ？".
    if (!confirm(vehicleIds.size(), QStringLiteral("车辆 进行完成报警处理操作 [") + result + QStringLiteral("] ？"),
                 QStringLiteral("完成报警处理提示"))) {
        // m_resultText still holds the typed text, so clearing it here emits menuChanged; the
        // state stays as it was.
        setResultText(QString());
        return;
    }
    try {
        const QList<int> processed = forEachRow(vehicleIds, CloseCaption, [&](TCarInfo& car, const AlarmRow&) {
            if (vehicleIds.size() == 1 && m_hooks.AddToLiveTable) {
                m_hooks.AddToLiveTable(car);
            }
            m_link.SendData(LinkKinds::AlarmHandling, car.terminalNumber, QStringLiteral("1,0"));
            // Each terminal gets two lines, handling and then completion, both with "1,0".
            m_link.SendData(LinkKinds::AlarmCompletion, car.terminalNumber, QStringLiteral("1,0"));
            note(car, QStringLiteral("已完成报警处理，处理结果：") + result);
        });
        // Removal waits until every row has been stepped and finds each row again by key, so
        // earlier removals that shift rows do not matter. An exception thrown midway leaves all
        // rows in place.
        for (const int vehicleId : processed) {
            m_alarms.remove(m_alarms.rowOfKey(vehicleId));
        }
    } catch (const std::exception& error) {
        logFailure(QStringLiteral("AlarmBSPanel_resultChange"), error);
    }
    // Reached also after a logged exception, so the result text is cleared and the menu returns to
    // idle either way.
    setResultText(QString());
    setState(MenuState::Idle);
}

// A cell click ends the handling state for the whole table, not for one row.
void AlarmHandling::car_alarm_gridstrTableView1CellClick()
{
    setResultText(QString());
    setState(MenuState::Idle);
}

void AlarmHandling::car_alarm_gridstrContextPopup()
{
    setResultText(QString());
}

bool AlarmHandling::promptsOn() const
{
    // With the switch at anything but SwitchOn, confirm answers yes without asking.
    return m_config.alarm_information_flag == SwitchOn;
}

bool AlarmHandling::confirm(qsizetype count, const QString& tail, const QString& title)
{
    return !promptsOn()
        || m_prompter.messageBox(QStringLiteral("确定对选中 ") + QString::number(count) + tail, title, PromptIcon::Question,
                                 PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

QList<int> AlarmHandling::vehicleIdsOf(const QList<int>& rows) const
{
    QList<int> vehicleIds;
    vehicleIds.reserve(rows.size());
    for (const int row : rows) {
        // Out-of-range rows are dropped, so the list can be shorter than the selection.
        if (row >= 0 && row < m_alarms.rowCount()) {
            vehicleIds.append(m_alarms.record(row).vehicleId);
        }
    }
    return vehicleIds;
}

QList<int> AlarmHandling::forEachRow(const QList<int>& vehicleIds, const QString& action, const RowStep& step)
{
    QList<int> processed;
    for (const int vehicleId : vehicleIds) {
        // Runs pending events before each vehicle, the first included, which is why the row is
        // looked up again here rather than kept.
        m_pump.pump();
        // Gone meanwhile: another seat closed it.
        const int row = m_alarms.rowOfKey(vehicleId);
        if (row < 0) {
            continue;
        }
        TCarInfo* car = m_registries.FindCarById(vehicleId);
        if (car == nullptr) {
            // The vehicle list was reloaded without this vehicle: there is no terminal to address.
            WriteLog(action + QStringLiteral(":车辆编号[") + QString::number(vehicleId) + QStringLiteral("]已不在车辆资料中,跳过此报警记录"));
            continue;
        }
        // A copy taken now, so the step sees the record as it was at its turn, even after
        // writeHandling changes the row.
        const AlarmRow alarm = m_alarms.record(row);
        step(*car, alarm);
        // Only vehicles that reached their step are returned; the ones skipped above are left out,
        // so closing does not remove their rows.
        processed.append(vehicleId);
    }
    return processed;
}

void AlarmHandling::writeHandling(int vehicleId, const QString& handling, const QString& result)
{
    // Looks the row up again by key rather than taking one from the caller.
    m_alarms.change(m_alarms.rowOfKey(vehicleId), [&](AlarmRow& written) {
        written.handling = handling;
        // The mute's hours are as typed, of any length.
        written.handlingResult = ShownText(result, GridModel::MaxCellLength);
    });
}

void AlarmHandling::note(const TCarInfo& car, const QString& text)
{
    if (m_hooks.SendOperationNote) {
        m_hooks.SendOperationNote(car.terminalNumber, text);
    }
}

QString AlarmHandling::nowText() const
{
    return DateTimeText::formatDateTime(m_clock.now());
}

void AlarmHandling::setState(MenuState state)
{
    // Emitting only on a change keeps repeated returns to idle from signalling.
    if (m_state != state) {
        m_state = state;
        emit menuChanged();
    }
}

void AlarmHandling::setResultText(const QString& text)
{
    if (m_resultText != text) {
        m_resultText = text;
        emit menuChanged();
    }
}
