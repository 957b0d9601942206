#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AlarmTableModel;
class Clock;
class CommandSender;
class LinkSender;
class Prompter;
class PumpWait;
class Registries;
struct AlarmRow;
struct SysConfig;
struct TCarInfo;

// What the alarm actions ask of the areas above the alarms: the live table, the detail panel,
// the SMS box and the operation notes. A hook left empty is not called.
struct AlarmHandlingHooks {
    std::function<void(TCarInfo&)> AddToLiveTable;
    std::function<void(const TCarInfo&)> ShowVehicleDetail;
    // Puts the text into the SMS box and brings "车辆信息" to the front.
    std::function<void(const QString&)> showContactText;
    std::function<void(const QString& terminal, const QString& text)> SendOperationNote;
};

// The operator's alarm actions on the selected rows of the alarm table: take into handling,
// mute, clear, contact and close with a result. Each tells the GPS server, leaves an operation
// note for the other seats and writes the handling columns. The menu's items follow one state
// shared by the whole table: idle (only taking is enabled) or handling (the other four are).
//
// Rows are model rows in selection order. Between rows pending events run, so alarms may arrive
// meanwhile: an action keeps to the vehicles of the rows selected when it started and finds
// their rows again by vehicle id. While an action runs, a second one is ignored.
class AlarmHandling final : public QObject {
    Q_OBJECT

public:
    enum class MenuState { Idle, Handling };

    AlarmHandling(AlarmTableModel& alarms, Registries& registries, LinkSender& link, CommandSender& commands,
                  const SysConfig& config, const Clock& clock, Prompter& prompter, PumpWait& pump,
                  AlarmHandlingHooks hooks, QObject* parent = nullptr);

    MenuState state() const { return m_state; }
    // "处理当前报警".
    bool takeEnabled() const { return m_state == MenuState::Idle; }
    // "屏蔽当前报警", "直接清除报警", "报警联系" and "完成报警处理操作:".
    bool handlingEnabled() const { return m_state == MenuState::Handling; }
    // The text of "完成报警处理操作:".
    const QString& resultText() const { return m_resultText; }

    // Take into handling.
    void AlarmBSPanel_ActionClick(const QList<int>& rows);
    // Mute the alarms' kinds for some hours.
    void AlarmBSPanel_StopClick(const QList<int>& rows);
    // Clear the alarm in the terminals.
    void AlarmBSPanel_ClearClick(const QList<int>& rows);
    // Contact the owner of one vehicle.
    void AlarmBSPanel_LinkClick(const QList<int>& rows);
    // The result text changed: a non-empty one closes the rows with it.
    void AlarmBSPanel_resultChange(const QList<int>& rows, const QString& text);
    // A click on a cell of the alarm grid.
    void car_alarm_gridstrTableView1CellClick();
    // The alarm grid's menu opens.
    void car_alarm_gridstrContextPopup();

signals:
    // The enabled items or the result text changed.
    void menuChanged();

private:
    // What an action does for one selected row whose vehicle is known: the row's record as it
    // is when its turn comes.
    using RowStep = std::function<void(TCarInfo& car, const AlarmRow& alarm)>;

    bool promptsOn() const;
    bool confirm(qsizetype count, const QString& tail, const QString& title);
    // The mute's hours as typed, when they are a number of hours; nullopt after telling why not.
    std::optional<QString> muteHours();
    // What take, mute and clear share: nothing without rows or while another action runs, the
    // confirmation, then the work with a failure logged under the handler's name. False when
    // the work did not run.
    bool listAction(const QList<int>& rows, const QString& tail, const QString& title, const QString& handler,
                    const std::function<void(const QList<int>& vehicleIds)>& work);
    // The rows' vehicle ids, before any event may move the rows.
    QList<int> vehicleIdsOf(const QList<int>& rows) const;
    // Runs the step for each vehicle in order, events let through before each; returns the
    // vehicles whose rows were processed.
    QList<int> forEachRow(const QList<int>& vehicleIds, const QString& action, const RowStep& step);
    void writeHandling(int vehicleId, const QString& handling, const QString& result);
    void note(const TCarInfo& car, const QString& text);
    QString nowText() const;
    void setState(MenuState state);
    void setResultText(const QString& text);

    AlarmTableModel& m_alarms;
    Registries& m_registries;
    LinkSender& m_link;
    CommandSender& m_commands;
    const SysConfig& m_config;
    const Clock& m_clock;
    Prompter& m_prompter;
    PumpWait& m_pump;
    const AlarmHandlingHooks m_hooks;
    MenuState m_state = MenuState::Idle;
    QString m_resultText;
    bool m_running = false;
};
