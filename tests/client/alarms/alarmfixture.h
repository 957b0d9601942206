/*
 * Builds alarm-handling tests over a manual clock, scripted prompter, registries, table models and
 * config, wiring the real BusinessMessages, CommandSender and AlarmHandling to them. The handling
 * callbacks record into detailShown and contactTexts, forward to the live table, or send operation
 * notes through BusinessMessages, and the helpers read back rows, notes and log lines for
 * assertions. Members are initialised in declaration order, so each one that takes references
 * (log, business, commands, handling) is declared after what it refers to.
 */
#pragma once

#include "alarmhandling.h"
#include "alarmtablemodel.h"
#include "businessmessages.h"
#include "carinfo.h"
#include "commandsender.h"
#include "livetablemodel.h"
#include "manualclock.h"
#include "messagetablemodel.h"
#include "monitorflags.h"
#include "pumpwait.h"
#include "registries.h"
#include "runlog.h"
#include "sentlines.h"
#include "scriptedprompter.h"
#include "sysconfig.h"

#include <QStringList>

// Counts the event rounds and runs what the test puts into them.
class CountedPumps final : public PumpWait {
public:
    // Runs exactly one pump round and checks the condition once, ignoring the timeout, so a test
    // condition must already hold after that round.
    bool waitUntil(const std::function<bool()>& condition, int) override
    {
        pump();
        return condition();
    }
    void pump() override
    {
        // The round is counted before during runs, so the first callback sees 1.
        ++rounds;
        if (during) {
            during(rounds);
        }
    }
    int rounds = 0;
    std::function<void(int round)> during;
};

// Four vehicles (ids 1 to 4, terminals 13800000001 to 13800000004, plates "粤a0000N"), an alarm
// row for each of the first three, and the alarm handling over the real live table, command
// sender and operation notes of the signed-in "dispatcher".
class AlarmFixture {
public:
    AlarmFixture()
    {
        for (int id = 1; id <= 4; ++id) {
            addVehicle(id);
        }
        for (int id = 1; id <= 3; ++id) {
            addAlarm(id);
        }
        // The sign-in name is what note() expects inside each operation note.
        business.LoginUser = QStringLiteral("dispatcher");
        log.makeCurrent();
    }

    void addVehicle(int id)
    {
        auto car = std::make_unique<TCarInfo>();
        car->vehicleId = id;
        car->plate = QStringLiteral(" 粤a0000%1 ").arg(id);
        car->terminalNumber = terminal(id);
        registries.AddVehicle(std::move(car), terminal(id));
    }
    int addAlarm(int id)
    {
        AlarmRow row;
        row.vehicleId = id;
        row.alarmName = QStringLiteral("紧急报警%1(劫警)：2次").arg(id);
        row.alarmDescription = QStringLiteral("按下紧急按钮");
        row.handling = QStringLiteral("无");
        row.handlingResult = QStringLiteral("无");
        return alarms.append(row);
    }
    static QString terminal(int id) { return QStringLiteral("1380000000%1").arg(id); }
    QString alarmName(int id) const { return QStringLiteral("紧急报警%1(劫警)：2次").arg(id); }
    QString note(int id, const QString& text) const
    {
        // The expected operation note for vehicle id, with its terminal number and the note text.
        return QStringLiteral("note:%1,操作员：dispatcher(),%2").arg(terminal(id), text);
    }
    // The vehicle ids of the alarm rows, in row order.
    QList<int> alarmVehicles() const
    {
        QList<int> ids;
        for (const AlarmRow& row : alarms.records()) {
            ids.append(row.vehicleId);
        }
        return ids;
    }
    const AlarmRow& alarmOf(int id) const { return alarms.record(alarms.rowOfKey(id)); }
    QStringList logged() const
    {
        QStringList written;
        for (const QString& line : log.entries()) {
            // Keeps what follows the first "--> " of each log line; a line without it gives an
            // empty string.
            written << line.section(QStringLiteral("--> "), 1);
        }
        return written;
    }
    // The alarm information flag takes the texts 开启 (on) and 关闭 (off) rather than a boolean.
    void promptsOn(bool on) { config.alarm_information_flag = on ? QStringLiteral("开启") : QStringLiteral("关闭"); }

    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0))};
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
    Registries registries;
    SysConfig config;
    MonitorFlags flags;
    LiveTableModel liveTable;
    MessageTableModel messages;
    AlarmTableModel alarms;
    SentLines sent;
    CountedPumps pumps;
    BusinessMessages business{registries, liveTable, messages, alarms, config, flags, clock, sent, prompter};
    CommandSender commands{registries, sent, prompter};
    QList<int> detailShown;
    QStringList contactTexts;
    // The four callbacks, in the order AlarmHandling takes them: add to the live table, record a
    // detail view, record a contact text, and send an operation note.
    AlarmHandling handling{alarms, registries, sent, commands, config, clock, prompter, pumps,
                           {[this](TCarInfo& car) { liveTable.AddToLiveTable(car); },
                            [this](const TCarInfo& car) { detailShown.append(car.vehicleId); },
                            [this](const QString& text) { contactTexts.append(text); },
                            [this](const QString& number, const QString& text) { business.SendOperationNote(number, text); }}};
};
