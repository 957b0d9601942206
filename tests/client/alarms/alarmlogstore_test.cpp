/*
 * Tests AlarmLogStore, which writes alarms and handling messages into a per-day SQLite file under
 * data/alarm_log in the program directory, with the file named from the client's clock. Each test
 * archives through the store, then reads the file with its own sqlite3 connection, closing the
 * store first because it holds the file while open. The tests cover the column values written, the
 * switch of files at midnight, recreating a deleted file or a dropped table, and the configuration
 * switch that gates message archiving. A parameterized set of obstacles makes inserts fail, checks
 * that each failure is logged, then removes the obstacle and checks that the store recovers.
 */
#include "alarmlogstore.h"
#include "alarmtablemodel.h"
#include "businessmessages.h"
#include "livefixture.h"
#include "messagetablemodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

// The file name for the fixture clock's date; the message row written at clock.now() shows
// 10:00:00 on 2026-12-13.
const QString Today = u"20261213.db"_qs;

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// A connection of the test's own to a day file that exists.
Connection connect(const QString& path)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE the file must already exist, so a missing day file fails here
    // instead of being created empty.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The handle is owned at once, so sqlite3_close runs even when opening failed and SQLite still
    // returned a handle.
    Connection connection(db, &sqlite3_close);
    EXPECT_EQ(opened, SQLITE_OK) << path.toStdString();
    return connection;
}

void execute(const QString& path, const char* sql)
{
    const Connection db = connect(path);
    // ASSERT in a void helper returns only from the helper, leaving the test marked failed.
    ASSERT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
}

// Each row of the query as its values joined by "|", "NULL" for a null.
QStringList rows(const QString& path, const char* sql)
{
    const Connection db = connect(path);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db.get());
        return {};
    }
    QStringList result;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            // sqlite3_column_text gives null for SQL NULL, which is shown as "NULL"; other values
            // come back as SQLite's text for them.
            values << (text == nullptr ? u"NULL"_qs : QString::fromUtf8(text));
        }
        result << values.join(u'|');
    }
    // The statement is finalized before the Connection's destructor closes the database.
    sqlite3_finalize(statement);
    return result;
}

QStringList tables(const QString& path)
{
    // Only tables whose names start with "alarm" are listed, sorted by name, so alarm_active_log
    // comes before alarm_log.
    return rows(path, "select name from sqlite_master where type = 'table' and name like 'alarm%' order by name");
}

TAlarmData speeding()
{
    TAlarmData alarm;
    alarm.valid = true;
    alarm.longitude = 113.25;
    alarm.latitude = 23.125;
    // Neither is a binary fraction: the store gets them as the terminal wrote them.
    alarm.speed = 63.2F;
    alarm.direction = 270.7F;
    // The terminal's clock: yesterday, while the file is chosen by the client's clock.
    alarm.alarmTime = QDateTime(QDate(2026, 12, 12), QTime(23, 50, 0));
    alarm.alarmClass = 201;
    alarm.alarmName = u"超速报警(12)：3次"_qs;
    alarm.alarmDescription = u"超速行驶中"_qs;
    return alarm;
}

const char* const AlarmColumns =
    "select ID, ATarget, Acar_number, ARecvTime, AAlarmT, AMsgStr, AMsgDescrible, AAlarmID, ASpeed, AHead, Along, "
    "Alat, Avalid from alarm_log order by ID";
const char* const MessageColumns =
    "select ID, Acar_id, Acar_number, ARecvTime, AMsgTypeId, AMsgType, AMsg, Atypeidtoname from alarm_active_log "
    "order by ID";

class AlarmLogStoreTest : public testing::Test, protected LiveFixture {
public:
    // The plate is padded and lower case, and the stored row shows it trimmed and upper case.
    bool archiveAlarm() { return store.ArchiveAlarm(u" 粤a00001 "_qs, u"13800000001"_qs, speeding()); }
    // Only vehicle 2 is given; the stored row shows that vehicle's plate, looked up in the
    // registries.
    bool archiveMessage() { return store.ArchiveMessage(2, 102, u"已处理"_qs, u"报警处理"_qs, clock.now()); }

protected:
    QString folder() const { return QDir(programDirectory.path()).filePath(u"data/alarm_log"_qs); }
    QString dayFile(const QString& name = Today) const { return QDir(folder()).filePath(name); }
    // The client holds the day's file alone: another reader waits until the store has closed it.
    QStringList stored(const char* sql, const QString& name = Today)
    {
        // Closing first lets this reader open the file; the next archive opens it again.
        store.CloseAlarmLog();
        return rows(dayFile(name), sql);
    }
    QStringList storedTables()
    {
        store.CloseAlarmLog();
        return tables(dayFile());
    }

    QTemporaryDir programDirectory;
    // Declared after programDirectory, the store is built once the directory exists and destroyed
    // before the directory is removed.
    AlarmLogStore store{programDirectory.path(), clock, registries};
};

TEST_F(AlarmLogStoreTest, AlarmsAndMessagesAreStoredWithTheirColumnsInTodaysFile)
{
    EXPECT_TRUE(archiveAlarm());
    // An empty TAlarmData still inserts a row, with a null time, zero numbers and empty texts, as
    // the second expected row shows.
    EXPECT_TRUE(store.ArchiveAlarm(u"粤A00003"_qs, u"13800000003"_qs, TAlarmData()));
    EXPECT_TRUE(archiveMessage());
    // An invalid QDateTime is stored as NULL, and the unknown type 999 gets the catch-all type
    // name.
    EXPECT_TRUE(store.ArchiveMessage(3, 999, u"text"_qs, u"label"_qs, QDateTime()));

    EXPECT_EQ(QDir(folder()).entryList({u"*.db"_qs}), QStringList{Today});
    // ARecvTime holds the terminal's alarm time from yesterday, yet the row lands in today's file;
    // AAlarmT holds the alarm class and AAlarmID stays empty.
    EXPECT_EQ(stored(AlarmColumns),
              (QStringList{u"1|13800000001|粤A00001|2026-12-12 23:50:00|201|超速报警(12)：3次|超速行驶中||63.2|270.7|"
                           "113.25|23.125|1"_qs,
                           u"2|13800000003|粤A00003|NULL|0||||0.0|0.0|0.0|0.0|0"_qs}));
    EXPECT_EQ(stored(MessageColumns),
              (QStringList{u"1|2|粤A00002|2026-12-13 10:00:00|102|报警处理|已处理|报警处理信息"_qs,
                           u"2|3|粤A00003|NULL|999|label|text|其他信息"_qs}));
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(AlarmLogStoreTest, TheFirstInsertAfterMidnightClosesTheOldFileAndOpensTheNewDaysFile)
{
    // One second before midnight, the insert goes into the file for the 13th; the next insert at
    // midnight switches files.
    clock.set(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    EXPECT_TRUE(archiveAlarm());
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0)));
    EXPECT_TRUE(archiveAlarm());

    EXPECT_EQ(store.fileName(), u"20261214.db"_qs);
    // The write-ahead log goes when the last connection closes.
    EXPECT_FALSE(QFile::exists(dayFile() + u"-wal"_qs));
    // Each day file counts IDs from 1 on its own.
    EXPECT_EQ(stored("select ID from alarm_log"), QStringList{u"1"_qs});
    EXPECT_EQ(stored("select ID from alarm_log", u"20261214.db"_qs), QStringList{u"1"_qs});
}

TEST_F(AlarmLogStoreTest, ADayFileDeletedWhileOpenIsCreatedAgainWithBothTables)
{
    ASSERT_TRUE(archiveAlarm());
    // The open file is removed; the next archive finds it missing and creates it again with both
    // tables.
    ASSERT_TRUE(QFile::remove(dayFile()));

    EXPECT_TRUE(archiveMessage());

    EXPECT_EQ(storedTables(), (QStringList{u"alarm_active_log"_qs, u"alarm_log"_qs}));
    // The alarm written before the removal is gone with the old file.
    EXPECT_TRUE(stored("select ID from alarm_log").isEmpty());
    EXPECT_EQ(stored("select Acar_number from alarm_active_log"), QStringList{u"粤A00002"_qs});
}

TEST_F(AlarmLogStoreTest, AFileLackingATableGetsItAtTheNextOpening)
{
    struct Case {
        const char* table;
        std::function<bool(AlarmLogStoreTest&)> archive;
    };
    const Case cases[] = {
        {"alarm_active_log", &AlarmLogStoreTest::archiveMessage},
        {"alarm_log", &AlarmLogStoreTest::archiveAlarm},
    };
    // For each table: start a fresh file with one row in each table, close it, and drop the table
    // through a separate connection. Then archive into the dropped table, so reopening must
    // recreate it; each table ends with one row.
    for (const Case& lacking : cases) {
        SCOPED_TRACE(lacking.table);
        // Removes the previous iteration's file so the counts start from zero; on the first pass
        // there may be nothing to remove.
        QFile::remove(dayFile());
        ASSERT_TRUE(archiveAlarm());
        ASSERT_TRUE(archiveMessage());
        store.CloseAlarmLog();
        execute(dayFile(), (QByteArray("drop table ") + lacking.table).constData());

        EXPECT_TRUE(lacking.archive(*this));

        EXPECT_EQ(storedTables(), (QStringList{u"alarm_active_log"_qs, u"alarm_log"_qs}));
        EXPECT_EQ(stored("select count(*) from alarm_log"), QStringList{u"1"_qs});
        EXPECT_EQ(stored("select count(*) from alarm_active_log"), QStringList{u"1"_qs});
        // Closing lets the next iteration remove the file.
        store.CloseAlarmLog();
    }
}

TEST_F(AlarmLogStoreTest, MessagesReachTheFileOnlyWhileTheSwitchIsOn)
{
    MessageTableModel messageTable;
    AlarmTableModel alarms;
    BusinessMessages messages{registries, liveTable, messageTable, alarms, config, flags, clock, sent, prompter};
    // Messages reach the store only through this pointer.
    messages.archive = &store;

    config.alarm_logflag = u"关闭"_qs;
    messages.ArchiveMessageIfOn(1, 3, u"你好"_qs, u"司机"_qs, clock.now());
    // With the switch off, not even the data folder exists, so the store opens nothing until it
    // writes.
    EXPECT_FALSE(QDir(programDirectory.filePath(u"data"_qs)).exists());

    config.alarm_logflag = u"开启"_qs;
    // With the switch on, the message is written with the type name for type 3.
    messages.ArchiveMessageIfOn(1, 3, u"你好"_qs, u"司机"_qs, clock.now());
    EXPECT_EQ(stored(MessageColumns),
              QStringList{u"1|1|粤A00001|2026-12-13 10:00:00|3|司机|你好|文字信息"_qs});
}

// Something in the way of the day file, and how the operator clears it.
struct Obstacle {
    const char* name;
    // place puts the obstacle where the store will open the day file; clear removes it so that
    // inserts can work again.
    std::function<void(const QString& folder)> place;
    std::function<void(const QString& folder)> clear;
};

// PrintTo makes gtest show the obstacle's name rather than its bytes.
void PrintTo(const Obstacle& obstacle, std::ostream* out)
{
    *out << obstacle.name;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

const Obstacle Obstacles[] = {
    {"FolderIsAFile",
     [](const QString& folder) {
         // The parent is created and then a plain file at the folder's own path, so the folder
         // cannot be made.
         QDir().mkpath(QFileInfo(folder).path());
         writeFile(folder, "a file where the folder belongs");
     },
     [](const QString& folder) { QFile::remove(folder); }},
    {"DayFileIsAFolder", [](const QString& folder) { QDir(folder).mkpath(Today); },
     [](const QString& folder) { QDir(folder).rmdir(Today); }},
    {"DayFileIsNoDatabase",
     [](const QString& folder) {
         QDir().mkpath(folder);
         // 8192 bytes of 'x' carry no SQLite header, so opening or reading the file fails.
         writeFile(QDir(folder).filePath(Today), QByteArray(8192, 'x'));
     },
     [](const QString& folder) { QFile::remove(QDir(folder).filePath(Today)); }},
    {"InsertsRefused",
     [](const QString& folder) {
         // folder is the program directory plus data/alarm_log, so two levels up is the program
         // directory.
         const QString programDirectory = QDir::cleanPath(folder + u"/../.."_qs);
         const ManualClock clock;
         const Registries registries;
         // A separate store creates the day file with both tables. The triggers added next abort
         // every insert into either table.
         AlarmLogStore(programDirectory, clock, registries).OpenAlarmLogFile(Today);
         execute(QDir(folder).filePath(Today),
                 "create trigger refuse_alarm before insert on alarm_log begin select raise(abort, 'no'); end;"
                 "create trigger refuse_message before insert on alarm_active_log begin select raise(abort, 'no'); end");
     },
     [](const QString& folder) {
         execute(QDir(folder).filePath(Today), "drop trigger refuse_alarm; drop trigger refuse_message");
     }},
};

class AlarmLogFailureTest : public AlarmLogStoreTest, public testing::WithParamInterface<Obstacle> {};

TEST_P(AlarmLogFailureTest, AFailedInsertIsLoggedAndTheNextOneAfterTheFixWorks)
{
    GetParam().place(folder());

    EXPECT_FALSE(archiveAlarm());
    EXPECT_FALSE(archiveMessage());
    // After failing, the store holds no open file, so the next insert tries to open it again.
    EXPECT_FALSE(store.isOpen());
    // One log line per failed insert, naming the table and the day file.
    EXPECT_EQ(logged(), (QStringList{u"报警日志存档出错！说明：[操作表：alarmlog_log:20261213.db 出错]！ "_qs,
                                     u"报警日志存档出错！说明：[操作表：alarmlog_active_log:20261213.db 出错]！ "_qs}));

    GetParam().clear(folder());

    // Once the obstacle is cleared, the store opens the file and both inserts succeed.
    EXPECT_TRUE(archiveAlarm());
    EXPECT_TRUE(archiveMessage());
    EXPECT_EQ(stored("select count(*) from alarm_log"), QStringList{u"1"_qs});
    EXPECT_EQ(stored("select count(*) from alarm_active_log"), QStringList{u"1"_qs});
    // Recovery adds no log lines beyond the two failures.
    EXPECT_EQ(logged().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, AlarmLogFailureTest, testing::ValuesIn(Obstacles),
                         [](const testing::TestParamInfo<Obstacle>& param) { return std::string(param.param.name); });

} // namespace
