/*
 * Drives AlarmReception through a fixture that registers two vehicles, swaps its three output
 * callbacks for recorders and steps a manual clock, so each test can see which alarms reach the
 * message table, the two archives and the alarm table. The receive helper decides whether an alarm
 * passed the hold-back by whether lastAlarmTime changed. Other tests check the free functions that
 * split an alarm name into count and type, the sound, blink and rate ticks of AlarmSignals, and
 * numeric sorting of the count column through GridSortModel.
 */
#include "alarmreception.h"
#include "alarmsignals.h"
#include "alarmtablemodel.h"
#include "gridsortmodel.h"
#include "linkrecords.h"
#include "manualclock.h"
#include "monitorflags.h"
#include "registries.h"
#include "sysconfig.h"

#include <gtest/gtest.h>

namespace {

class AlarmReceptionTest : public testing::Test {
protected:
    AlarmReceptionTest()
    {
        // Plates carry surrounding spaces and a lowercase letter, and the owner is lowercase;
        // TheRowOfAVehicleFollowsItsAlarms expects the row to show them trimmed and upper-cased,
        // e.g. " 粤a00001 " becomes "粤A00001".
        for (int id = 1; id <= 2; ++id) {
            auto car = std::make_unique<TCarInfo>();
            car->vehicleId = id;
            car->plate = QStringLiteral(" 粤a0000%1 ").arg(id);
            car->vehicleName = QStringLiteral("车%1").arg(id);
            car->terminalNumber = QStringLiteral("1380000000%1").arg(id);
            car->ownerName = u"zhang"_qs;
            // The second argument is the terminal number that OnRecvAlarmOperation looks vehicles
            // up by; receive builds the same "1380000000" + id string.
            registries.AddVehicle(std::move(car), QStringLiteral("1380000000%1").arg(id));
        }
        // MessageListAdd keeps id, type, content and description so whole entries can be compared;
        // the archive recorders keep less.
        reception.MessageListAdd = [this](int id, int type, const QString& content, const QString& description, const QDateTime&) {
            messages << QStringLiteral("%1,%2,%3,%4").arg(id).arg(type).arg(content, description);
        };
        reception.ArchiveMessageIfOn = [this](int id, int type, const QString&, const QString&, const QDateTime&) {
            archivedMessages << QStringLiteral("%1,%2").arg(id).arg(type);
        };
        // Returning true reports the archive write as done; entries read plate, terminal number
        // and alarm name, as WhoReceivesWhat checks.
        reception.ArchiveAlarm = [this](const QString& plate, const QString& target, const TAlarmData& alarm) {
            archivedAlarms << plate + u',' + target + u',' + alarm.alarmName;
            return true;
        };
        // Alarm archiving starts switched on; WhoReceivesWhat turns it off to show ArchiveAlarm is
        // then skipped while ArchiveMessageIfOn still runs.
        config.alarm_logflag = SwitchOn;
    }

    // The GPS time is fixed so row.gpsTime can be compared with it; class 1 is the default, which
    // maps to message type 201.
    static TAlarmData alarm(const QString& name, const QString& description, int alarmClass = 1)
    {
        TAlarmData data;
        data.alarmClass = alarmClass;
        data.alarmName = name;
        data.alarmDescription = description;
        data.alarmTime = QDateTime(QDate(2026, 1, 2), QTime(1, 2, 3));
        return data;
    }

    // Whether the alarm made it past the hold-back.
    bool receive(const TAlarmData& data, int vehicle = 1)
    {
        // True only if lastAlarmTime moved, so two alarms shown at the same clock reading would
        // look like one held back; the tests advance the clock before each call. Alarms dropped
        // for other reasons, as under Half, also read false.
        const QDateTime before = reception.lastAlarmTime();
        reception.OnRecvAlarmOperation(QStringLiteral("1380000000%1").arg(vehicle), data);
        return reception.lastAlarmTime() != before;
    }

    ManualClock clock;
    SysConfig config;
    MonitorFlags flags;
    Registries registries;
    AlarmTableModel alarms;
    // Declared after every object it takes by reference, so those are constructed first and
    // destroyed after it.
    AlarmReception reception{registries, alarms, config, flags, clock};
    QStringList messages;
    QStringList archivedMessages;
    QStringList archivedAlarms;
};

// Traced from the cases: the count is the digits between the first "：" and "次" ("盗警(门)：2次(第二)：5次"
// gives "2"), "0" when the name has no colon, and empty when digits and "次" don't follow the
// colon. The type name is the text before the first "(", empty without one or when the name starts
// with it.
TEST(AlarmNames, CountAndTypeName)
{
    const struct {
        QString name;
        QString count;
        QString typeName;
    } cases[] = {
        {u" 超速报警(高速)：3次 "_qs, u"3"_qs, u"超速报警"_qs},
        {u"紧急报警"_qs, u"0"_qs, QString()},
        {u"断电：次12"_qs, QString(), QString()},
        {u"断电：12"_qs, QString(), QString()},
        {u"盗警(门)：2次(第二)：5次"_qs, u"2"_qs, u"盗警"_qs},
        {u"(前置)：1次"_qs, u"1"_qs, QString()},
    };
    for (const auto& named : cases) {
        // Streaming the name labels which case failed.
        EXPECT_EQ(AlarmCountOf(named.name), named.count) << named.name.toStdString();
        EXPECT_EQ(AlarmTypeNameOf(named.name), named.typeName) << named.name.toStdString();
    }
}

// In the third case the alarm with the extra ",限速80" is held back too, and the alarm shows again
// only at the fifth call, 40 s after the first; at the fourth, 30 s after, it is still held.
TEST_F(AlarmReceptionTest, HoldBackShowsEachAlarmOncePerInterval)
{
    const struct {
        const char* what;
        QList<TAlarmData> alarms;
        QList<bool> shown;
    } cases[] = {
        {"ordinary, same description", {alarm(u"断电"_qs, u"主电断开"_qs), alarm(u"断电"_qs, u"主电断开"_qs)}, {true, false}},
        {"ordinary, other description", {alarm(u"断电"_qs, u"主电断开"_qs), alarm(u"断电"_qs, u"备电断开"_qs)}, {true, true}},
        {"abnormal every 10 s",
         {alarm(u"超速"_qs, u"超速行驶中"_qs), alarm(u"超速"_qs, u"超速行驶中"_qs), alarm(u"超速"_qs, u"超速行驶中,限速80"_qs),
          alarm(u"超速"_qs, u"超速行驶中"_qs), alarm(u"超速"_qs, u"超速行驶中"_qs)},
         {true, false, false, false, true}},
    };
    for (const auto& sequence : cases) {
        SCOPED_TRACE(sequence.what);
        // EmptyBuffers forgets the alarms already shown so each sequence starts fresh; the
        // recorders and the counter keep adding up, which the totals below rely on.
        reception.EmptyBuffers();
        QList<bool> shown;
        for (const TAlarmData& data : sequence.alarms) {
            // Each alarm comes 10 s after the previous one, which also gives a shown alarm a new
            // lastAlarmTime.
            clock.advanceSeconds(10);
            shown << receive(data);
        }
        EXPECT_EQ(shown, sequence.shown);
    }
    // After 30 whole seconds an ordinary alarm is shown again.
    reception.EmptyBuffers();
    // The last sequence's fifth alarm was shown at the current reading, so without this second a
    // shown alarm would leave lastAlarmTime unchanged.
    clock.advanceSeconds(1);
    EXPECT_TRUE(receive(alarm(u"断电"_qs, u"主电断开"_qs)));
    clock.advanceSeconds(30);
    // Exactly 30 s later is still held; at 31 s it shows, so the interval has to be exceeded, not
    // just reached.
    EXPECT_FALSE(receive(alarm(u"断电"_qs, u"主电断开"_qs)));
    clock.advanceSeconds(1);
    EXPECT_TRUE(receive(alarm(u"断电"_qs, u"主电断开"_qs)));
    // Held back or not, every alarm reached the message table and the logs.
    EXPECT_EQ(messages.size(), 12);
    EXPECT_EQ(archivedMessages.size(), 12);
    EXPECT_EQ(archivedAlarms.size(), 12);
    // alarmCounter counts alarms held back as well as shown ones.
    EXPECT_EQ(reception.alarmCounter(), 12);
}

TEST_F(AlarmReceptionTest, TheRowOfAVehicleFollowsItsAlarms)
{
    // Name and description carry spaces that the row shows trimmed; count "2" and type "断电" come
    // from the name as in AlarmNames.
    TAlarmData first = alarm(u" 断电(主电)：2次 "_qs, u" 主电断开 "_qs);
    receive(first);
    ASSERT_EQ(alarms.rowCount(), 1);
    const AlarmRow& row = alarms.record(0);
    // Rows are numbered from 1 in order of first appearance; vehicle 2's row below gets 2.
    EXPECT_EQ(row.serial, 1);
    EXPECT_EQ(row.vehicleId, 1);
    EXPECT_EQ(row.plate, u"粤A00001"_qs);
    EXPECT_EQ(row.ownerName, u"ZHANG"_qs);
    EXPECT_EQ(row.alarmName, u"断电(主电)：2次"_qs);
    EXPECT_EQ(row.alarmDescription, u"主电断开"_qs);
    EXPECT_EQ(row.count, u"2"_qs);
    EXPECT_EQ(row.typeName, u"断电"_qs);
    EXPECT_EQ(row.receiveTime, clock.now());
    EXPECT_EQ(row.gpsTime, first.alarmTime);
    EXPECT_EQ(row.handling, u"无"_qs);
    EXPECT_EQ(row.handlingResult, u"无"_qs);
    EXPECT_EQ(row.operatorName, u"无"_qs);

    // The same alarm again after the interval moves only the receive time.
    alarms.change(0, [](AlarmRow& shown) { shown.handling = u"进入报警处理"_qs; });
    clock.advanceSeconds(31);
    // 31 s passes the hold-back; the GPS time moves too, yet the row keeps the first GPS time, so
    // a repeat of the same alarm updates receiveTime and not gpsTime.
    first.alarmTime = first.alarmTime.addSecs(31);
    ASSERT_TRUE(receive(first));
    EXPECT_EQ(alarms.record(0).receiveTime, clock.now());
    EXPECT_EQ(alarms.record(0).gpsTime, first.alarmTime.addSecs(-31));

    // Another alarm rewrites the row but keeps what was done about it.
    clock.advanceSeconds(1);
    // A different alarm for the same vehicle rewrites name and count in its one row instead of
    // adding a row, and the handling set above survives.
    ASSERT_TRUE(receive(alarm(u"盗警：1次"_qs, u"车门打开"_qs)));
    EXPECT_EQ(alarms.rowCount(), 1);
    EXPECT_EQ(alarms.record(0).alarmName, u"盗警：1次"_qs);
    EXPECT_EQ(alarms.record(0).count, u"1"_qs);
    EXPECT_EQ(alarms.record(0).handling, u"进入报警处理"_qs);

    // The other vehicle gets its own row, appended with serial 2.
    receive(alarm(u"断电"_qs, u"主电断开"_qs), 2);
    ASSERT_EQ(alarms.rowCount(), 2);
    EXPECT_EQ(alarms.record(1).serial, 2);
}

TEST_F(AlarmReceptionTest, WhoReceivesWhat)
{
    // Half: the message table and the logs only.
    reception.receiving = AlarmReceiving::Half;
    // Half records and archives the alarm but adds no row and does not move lastAlarmTime.
    EXPECT_FALSE(receive(alarm(u"断电"_qs, u"主电断开"_qs)));
    EXPECT_EQ(alarms.rowCount(), 0);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(archivedAlarms.size(), 1);
    // Archived under the trimmed, upper-cased plate and the terminal number.
    EXPECT_EQ(archivedAlarms.first(), u"粤A00001,13800000001,断电"_qs);

    // Off, a monitoring operator, an unknown terminal: nothing at all.
    reception.receiving = AlarmReceiving::Off;
    receive(alarm(u"断电"_qs, u"主电断开"_qs));
    reception.receiving = AlarmReceiving::Full;
    // User type 2 drops the alarm like Off; it is set back to 1 before the next call.
    reception.userType = 2;
    receive(alarm(u"断电"_qs, u"主电断开"_qs));
    reception.userType = 1;
    // Still 1: Off and user type 2 drop alarms before they are counted.
    EXPECT_EQ(reception.alarmCounter(), 1);
    // An unknown terminal is counted before its lookup fails, so the counter rises while no
    // recorder sees anything.
    reception.OnRecvAlarmOperation(u"99999"_qs, alarm(u"断电"_qs, u"主电断开"_qs));
    EXPECT_EQ(reception.alarmCounter(), 2) << "counted, then dropped";
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(archivedAlarms.size(), 1);

    // The archive switch off: no alarm archived, the message archive decides for itself.
    config.alarm_logflag = u"关闭"_qs;
    receive(alarm(u"断电"_qs, u"备电断开"_qs));
    EXPECT_EQ(archivedAlarms.size(), 1);
    // The message archive now holds the Half alarm and this one, none of the dropped ones.
    EXPECT_EQ(archivedMessages.size(), 2);
}

// Alarms that come while the vehicle list is reloaded wait for the new records and are received
// in the order they came once the reload ends.
TEST_F(AlarmReceptionTest, AlarmsDuringAReloadAreReceivedWhenItEnds)
{
    // While ListRefreshing is set, alarms are kept aside without being counted, messaged or shown.
    flags.ListRefreshing = true;
    receive(alarm(u"断电"_qs, u"主电断开"_qs));
    receive(alarm(u"盗警：1次"_qs, u"车门被打开"_qs));
    EXPECT_EQ(reception.alarmCounter(), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(alarms.rowCount(), 0);

    flags.ListRefreshing = false;
    // ReceiveHeld runs after the flag is cleared; it replays the alarms in arrival order, so the
    // single row ends with the later 盗警 alarm.
    reception.ReceiveHeld();
    EXPECT_EQ(reception.alarmCounter(), 2);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(u"断电"_qs));
    EXPECT_TRUE(messages[1].contains(u"盗警"_qs));
    ASSERT_EQ(alarms.rowCount(), 1);
    EXPECT_EQ(alarms.record(0).alarmName, u"盗警：1次"_qs);
    // A second call finds nothing left: held alarms are not replayed twice.
    reception.ReceiveHeld();
    EXPECT_EQ(reception.alarmCounter(), 2);
}

TEST_F(AlarmReceptionTest, MessageTableEntryByClassAndStatisticsSetting)
{
    // Per alarm class: the message type, the description, and the statistics settings under which
    // MessageListAdd gets an entry; 0 and 10 each have a setting of their own besides 开启, classes
    // 1, 2 and 7 only 开启.
    const struct {
        int alarmClass;
        int messageType;
        QString description;
        QStringList recordedUnder;
    } classes[] = {
        {10, 102, u"接收报警此报警已被其它坐席处理中"_qs, {u"开启"_qs, u"只开启消息"_qs}},
        {0, 101, u"接收被屏蔽的报警信息"_qs, {u"开启"_qs, u"只开启屏蔽"_qs}},
        {1, 201, u"普通状态报警"_qs, {u"开启"_qs}},
        {2, 202, u"严重状态报警"_qs, {u"开启"_qs}},
        {7, 203, u"未定义状态报警"_qs, {u"开启"_qs}},
    };
    for (const auto& entry : classes) {
        for (const QString& setting : {u"开启"_qs, u"关闭"_qs, u"只开启消息"_qs, u"只开启屏蔽"_qs}) {
            SCOPED_TRACE(QStringLiteral("class %1 under %2").arg(entry.alarmClass).arg(setting).toStdString());
            config.alarm_tjbj_flag = setting;
            messages.clear();
            archivedMessages.clear();
            receive(alarm(u"断电"_qs, u"主电断开"_qs, entry.alarmClass));
            // Content reads "报警：" + name + " -- [说明：" + description + "]"; under any other setting
            // no entry is made.
            const QStringList expected = entry.recordedUnder.contains(setting)
                ? QStringList{QStringLiteral("1,%1,报警：断电 -- [说明：主电断开],%2").arg(entry.messageType).arg(entry.description)}
                : QStringList();
            EXPECT_EQ(messages, expected);
            // The message archive gets every class under every setting, e.g. "1,201" for class 1
            // under 关闭, so alarm_tjbj_flag decides only the message-table entry.
            EXPECT_EQ(archivedMessages, QStringList{QStringLiteral("1,%1").arg(entry.messageType)});
        }
    }
}

TEST(AlarmSignals, SoundAndBlinkFromTheTickAfterAnAlarmUntilAQuietTick)
{
    // blinking and soundTick each compare the given alarm time with the one they saw last; a new
    // time fires once, the same time again is a quiet tick.
    AlarmSignals alarmSignals;
    const QDateTime first(QDate(2026, 1, 2), QTime(3, 4, 5));
    // A null time means no alarm: neither blinks nor sounds.
    EXPECT_FALSE(alarmSignals.blinking(QDateTime()));
    EXPECT_FALSE(alarmSignals.soundTick(QDateTime(), true));

    EXPECT_TRUE(alarmSignals.blinking(first));
    EXPECT_TRUE(alarmSignals.soundTick(first, true));
    // Same time again counts as quiet, so blinking and sound both stop.
    EXPECT_FALSE(alarmSignals.blinking(first));
    EXPECT_FALSE(alarmSignals.soundTick(first, true)) << "a quiet tick stops the sound";

    const QDateTime second = first.addSecs(1);
    EXPECT_TRUE(alarmSignals.blinking(second));
    // A new alarm still blinks, but soundTick stays silent when its flag is false.
    EXPECT_FALSE(alarmSignals.soundTick(second, false)) << "the sound switched off";
    EXPECT_FALSE(alarmSignals.blinking(second));

    // rateTick gives the alarms since the last tick: 5-0=5, 5-5=0, 8-5=3; when the total falls, 2
    // after 8, the total itself is reported.
    EXPECT_EQ(alarmSignals.rateTick(5), u"ALV:5"_qs);
    EXPECT_EQ(alarmSignals.rateTick(5), u"ALV:0"_qs);
    EXPECT_EQ(alarmSignals.rateTick(8), u"ALV:3"_qs);
    EXPECT_EQ(alarmSignals.rateTick(2), u"ALV:2"_qs) << "the counter started again";
}

// Counts arrive as text; "10" still sorts after "9".
TEST(AlarmTable, CountsSortAsNumbers)
{
    // As plain strings the order would be 10, 100, 2, 9; sorting the count column must give 2, 9,
    // 10, 100.
    AlarmTableModel alarms;
    for (const QString& count : {u"10"_qs, u"9"_qs, u"100"_qs, u"2"_qs}) {
        AlarmRow row;
        row.count = count;
        alarms.append(row);
    }
    GridSortModel sorted;
    sorted.setSourceModel(&alarms);
    sorted.sort(AlarmColumn::Count);
    QStringList order;
    for (int row = 0; row < sorted.rowCount(); ++row) {
        order << sorted.index(row, AlarmColumn::Count).data().toString();
    }
    EXPECT_EQ(order, (QStringList{u"2"_qs, u"9"_qs, u"10"_qs, u"100"_qs}));
}

} // namespace
