/*
 * Drives a burst of alarm lines through the client's link decoder and alarm reception into the
 * message table, the alarm table and an alarm log store kept in a temporary directory, timing the
 * whole pass and each archive insert. main fills the vehicle registry, builds the models and the
 * business-message handler, then wires the reception's callbacks to the handler and the store,
 * wrapping each archive call in a shared timer that keeps the slowest insert. The whole encoded
 * stream is built first and then fed to the decoder in fixed-size slices. The run passes only if
 * every alarm was counted, the alarm table holds as many rows as there are vehicles, no run-log
 * entry contains 出错, and both the rate goal and the slowest-insert goal are met.
 */
#include "alarmlogstore.h"
#include "alarmreception.h"
#include "alarmtablemodel.h"
#include "businessmessages.h"
#include "clock.h"
#include "linkdecoder.h"
#include "linkencoder.h"
#include "linkmessages.h"
#include "linksender.h"
#include "livetablemodel.h"
#include "localtimezone.h"
#include "messagetablemodel.h"
#include "monitorflags.h"
#include "prompter.h"
#include "registries.h"
#include "runlog.h"
#include "sysconfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

// An alarm burst through the client: alarm lines of many vehicles read from the link, handled
// (message table, hold-back, alarm table) with the alarm log on, every alarm and every message
// its own committed insert into the day's file.
namespace {

constexpr int Vehicles = 2000;
constexpr int Alarms = 20000;
// Bytes handed to the decoder per call; slices can end in the middle of a line, so lines reach the
// decoder split across calls, and the last slice is whatever remains (a 3000-byte stream goes as
// 1460, 1460, 80).
constexpr qsizetype Chunk = 1460;

// Stands in for the outgoing link: every send reports -1 and nothing leaves the process.
class NoLink final : public LinkSender {
public:
    int SendData(int, int, const QString&, const QString&) override { return -1; }
};

// Answers every message box with Ok, declines every input box, returns empty file and save choices
// and drops notices, so no step waits on a user.
class NoPrompts final : public Prompter {
public:
    PromptAnswer messageBox(const QString&, const QString&, PromptIcon, PromptButtons) override { return PromptAnswer::Ok; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    SaveChoice saveFile(const QString&, const QString&, const QString&) override { return {}; }
    void notice(const QString&, const QString&, const QString&, PromptIcon) override {}
};

QString terminalOf(int vehicle)
{
    // Zero-pads the vehicle number to five digits after a fixed prefix, e.g. vehicle 42 gives
    // "139000000042"; the stream and the registry both call this, so every alarm's target matches
    // a registered terminal.
    return QStringLiteral("1390000%1").arg(vehicle, 5, 10, QLatin1Char('0'));
}

QByteArray alarmStream(const QDateTime& start)
{
    QByteArray stream;
    // Vehicles cycle 1..Vehicles, and the alarm time advances one second per full round: i = 2000
    // is vehicle 1 at start+1 s, i = 19999 is vehicle 2000 at start+9 s, ten rounds in all.
    for (int i = 0; i < Alarms; ++i) {
        const int vehicle = 1 + i % Vehicles;
        const QDateTime when = start.addSecs(i / Vehicles);
        // Every third alarm is a speeding alarm; the rest carry the power alarm with a description
        // varying over i % 7.
        const bool speeding = i % 3 == 0;
        using enum AlarmField;
        // The sub-type alternates between 1 and 2 with i % 2.
        stream += LinkEncoder::Line(LinkKinds::AlarmReport.withSubType(1 + i % 2),
                                    LinkPayload<AlarmField>()
                                        .set(Target, terminalOf(vehicle))
                                        .set(Valid, true)
                                        .set(Longitude, 113.0 + vehicle * 0.0001, 6)
                                        .set(Latitude, 23.0 + vehicle * 0.0001, 6)
                                        .set(Speed, 88.0, 1)
                                        .set(Direction, 90)
                                        .set(AlarmDate, when.date())
                                        .set(AlarmTime, when.time())
                                        .set(Reserved, 0)
                                        .set(AlarmName, speeding ? u"超速报警：1次"_qs : u"断电报警(主电)：2次"_qs)
                                        .set(AlarmDescription, speeding ? u"超速行驶中"_qs : QStringLiteral("主电断开 %1").arg(i % 7)));
    }
    return stream;
}

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir program;
    SystemClock clock;
    NoPrompts prompter;
    RunLog log(clock, prompter);
    log.makeCurrent();
    SysConfig config;
    // The handler and the reception both read this configuration; with the alarm log on, alarms
    // and messages are archived.
    config.alarm_logflag = SwitchOn;
    MonitorFlags flags;
    Registries registries;
    // Each vehicle is registered under the same terminal number the stream uses.
    for (int vehicle = 1; vehicle <= Vehicles; ++vehicle) {
        auto car = std::make_unique<TCarInfo>();
        car->vehicleId = vehicle;
        car->plate = QStringLiteral("粤B%1").arg(vehicle, 5, 10, QLatin1Char('0'));
        car->terminalNumber = terminalOf(vehicle);
        registries.AddVehicle(std::move(car), terminalOf(vehicle));
    }
    LiveTableModel liveTable;
    MessageTableModel messages;
    AlarmTableModel alarms;
    NoLink link;
    BusinessMessages business(registries, liveTable, messages, alarms, config, flags, clock, link, prompter);
    AlarmLogStore store(program.path(), clock, registries);
    // Gives the handler the same store the alarm callback writes to, so message inserts and alarm
    // inserts go to one day file.
    business.archive = &store;
    AlarmReception reception(registries, alarms, config, flags, clock);
    // Forwards the reception's message-list additions to the handler unchanged.
    reception.MessageListAdd = [&business](int id, int type, const QString& content, const QString& description, const QDateTime& time) {
        business.MessageListAdd(id, type, content, description, time);
    };
    qint64 inserts = 0;
    qint64 longestInsertNs = 0;
    // One timer serves both callbacks; the decoder delivers alarms one after another on this
    // thread, so a start is never overlapped by another. longestInsertNs and inserts cover message
    // and alarm inserts together.
    QElapsedTimer insert;
    reception.ArchiveMessageIfOn = [&](int id, int type, const QString& content, const QString& description, const QDateTime& time) {
        insert.start();
        business.ArchiveMessageIfOn(id, type, content, description, time);
        longestInsertNs = qMax(longestInsertNs, insert.nsecsElapsed());
        ++inserts;
    };
    reception.ArchiveAlarm = [&](const QString& plate, const QString& target, const TAlarmData& alarm) {
        insert.start();
        const bool stored = store.ArchiveAlarm(plate, target, alarm);
        longestInsertNs = qMax(longestInsertNs, insert.nsecsElapsed());
        ++inserts;
        return stored;
    };
    LinkDecoder decoder;
    // Only the alarm event is wired; the decoder hands each decoded alarm straight to the
    // reception.
    decoder.events.OnRecvAlarmOperation = [&reception](const QString& target, TAlarmData& alarm) {
        reception.OnRecvAlarmOperation(target, alarm);
    };

    // The stream is encoded before the timer starts, so encoding time is not part of the rate.
    const QByteArray stream = alarmStream(clock.now());
    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < stream.size(); at += Chunk) {
        decoder.ProcessReceived(QByteArrayView(stream).sliced(at, qMin(Chunk, stream.size() - at)));
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Every alarm counted by the reception, one alarm-table row per vehicle, and no run-log entry
    // containing 出错.
    const bool all = reception.alarmCounter() == Alarms && alarms.rowCount() == Vehicles && log.entries().filter(u"出错"_qs).isEmpty();
    // The rate counts alarm lines, not inserts; inserts per second are printed separately.
    const double perSecond = double(Alarms) / seconds;
    const double longestMs = double(longestInsertNs) / 1e6;
    std::printf("alarm_burst: %d alarm lines of %d vehicles through the link and the handler, alarm log on\n", Alarms, Vehicles);
    std::printf("  %10.0f alarms/s   %10.0f archive inserts/s (%lld inserts, each committed)\n", perSecond,
                double(inserts) / seconds, static_cast<long long>(inserts));
    std::printf("  %10.2f ms longest archive insert on the main thread\n", longestMs);
    const bool met = all && perSecond >= 20000 && longestMs <= 50;
    std::printf("  goal: at least 20000 alarms/s, no insert over 50 ms: %s%s\n", met ? "met" : "NOT met",
                all ? "" : " (alarms lost or archive errors)");
    // The exit status carries the goal, so a script can fail on it.
    return met ? 0 : 1;
}
