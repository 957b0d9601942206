#include "alarmlogstore.h"

#include "carinfo.h"
#include "clock.h"
#include "datetimetext.h"
#include "linkrecords.h"
#include "messagetypes.h"
#include "registries.h"
#include "runlog.h"
#include "textutil.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <array>
#include <charconv>

namespace {

// A single-precision value as its shortest decimal: 63.2f is stored as 63.2, not as the
// 63.2000007629395 its widening to double gives.
double asWritten(float value)
{
    std::array<char, 32> text{};
    const std::to_chars_result written = std::to_chars(text.data(), text.data() + text.size(), value);
    return QByteArray(text.data(), written.ptr - text.data()).toDouble();
}

// The engine needs INTEGER PRIMARY KEY where the original definitions had "autoincrement primary
// key" (it numbers new rows itself; AUTOINCREMENT would cost a second table write per insert only
// to keep the ID of a deleted last row from coming back), and LIMIT where they had TOP; the rest
// is kept as it was.
constexpr const char* CreateAlarmLog =
    " CREATE TABLE  alarm_log(ID INTEGER PRIMARY KEY,ATarget varchar(20),Acar_number varchar(40),"
    "ARecvTime datetime null,AAlarmT int null,AMsgStr varchar(100),AMsgDescrible varchar(200)\n"
    " ,AAlarmID varchar(15),ASpeed float null, AHead float null,Along float null,Alat float null,Avalid int null)  ";
constexpr const char* CreateActiveLog =
    " CREATE TABLE  alarm_active_log(ID INTEGER PRIMARY KEY,Acar_id varchar(20) null,"
    "Acar_number varchar(40),ARecvTime datetime null,AMsgTypeId int null,AMsgType varchar(100),AMsg varchar(200),"
    "Atypeidtoname varchar(100)) ";
constexpr const char* InsertAlarm =
    " insert  into alarm_log(ATarget,Acar_number,ARecvTime,AAlarmT,AMsgStr,AMsgDescrible,AAlarmID,ASpeed,AHead,"
    "Along,Alat,Avalid)\n"
    "  values(:ATarget,:Acar_number,:ARecvTime,:AAlarmT,:AMsgStr,:AMsgDescrible,:AAlarmID,:ASpeed,:AHead,:Along,"
    ":Alat,:Avalid) ";
constexpr const char* InsertMessage =
    " insert  into alarm_active_log(Acar_id,Acar_number,ARecvTime,AMsgTypeId,AMsgType,AMsg,Atypeidtoname)\n"
    "  values(:Acar_id,:Acar_number,:ARecvTime,:AMsgTypeId,:AMsgType,:AMsg,:Atypeidtoname) ";

struct Table {
    const char* probe;
    const char* create;
};
constexpr Table Tables[] = {
    {"select * from alarm_log limit 1", CreateAlarmLog},
    {"select * from alarm_active_log limit 1", CreateActiveLog},
};

// Another tool reading the day's file may hold its lock for a moment; the window must not
// wait longer.
constexpr int BusyTimeoutMs = 250;

// One row bound by parameter name and inserted; any failure on the way makes the insert fail.
class Row {
public:
    explicit Row(sqlite3_stmt* statement)
        : m_statement(statement)
        , m_ok(statement != nullptr)
    {
    }

    void text(const char* name, const QString& value)
    {
        if (m_ok) {
            const QByteArray utf8 = value.toUtf8();
            check(sqlite3_bind_text(m_statement, index(name), utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        }
    }
    void integer(const char* name, int value)
    {
        if (m_ok) {
            check(sqlite3_bind_int(m_statement, index(name), value));
        }
    }
    void real(const char* name, double value)
    {
        if (m_ok) {
            check(sqlite3_bind_double(m_statement, index(name), value));
        }
    }
    void dateTime(const char* name, const QDateTime& value)
    {
        if (!value.isValid()) {
            if (m_ok) {
                check(sqlite3_bind_null(m_statement, index(name)));
            }
            return;
        }
        text(name, DateTimeText::formatDateTime(value));
    }

    bool insert()
    {
        if (m_statement == nullptr) {
            return false;
        }
        const bool inserted = m_ok && sqlite3_step(m_statement) == SQLITE_DONE;
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return inserted;
    }

private:
    int index(const char* name) const { return sqlite3_bind_parameter_index(m_statement, name); }
    void check(int result) { m_ok = result == SQLITE_OK; }

    sqlite3_stmt* m_statement;
    bool m_ok;
};

// True when the open file is no longer the one at its path (deleted or replaced by hand):
// unlike Windows, Linux lets a file be deleted while open, and rows written to it would be lost.
bool hasMoved(sqlite3* db)
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

} // namespace

void AlarmLogStore::DatabaseCloser::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

void AlarmLogStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

AlarmLogStore::AlarmLogStore(QString programDirectory, const Clock& clock, const Registries& registries)
    : m_programDirectory(std::move(programDirectory))
    , m_clock(clock)
    , m_registries(registries)
{
}

AlarmLogStore::~AlarmLogStore() = default;

QString AlarmLogStore::folder() const
{
    return QDir(m_programDirectory).filePath(QStringLiteral("data/alarm_log"));
}

QString AlarmLogStore::fileNameOf(const QDate& day)
{
    return day.toString(u"yyyyMMdd") + QStringLiteral(".db");
}

bool AlarmLogStore::ArchiveAlarm(const QString& plate, const QString& target, const TAlarmData& alarm)
{
    QString fileName;
    Row row(todays(&AlarmLogStore::m_alarmInsert, fileName));
    row.text(":ATarget", target);
    row.text(":Acar_number", TrimText(plate).toUpper());
    row.dateTime(":ARecvTime", alarm.alarmTime);
    row.integer(":AAlarmT", alarm.alarmClass);
    row.text(":AMsgStr", alarm.alarmName);
    row.text(":AMsgDescrible", alarm.alarmDescription);
    row.text(":AAlarmID", alarm.alarmKey);
    row.real(":ASpeed", asWritten(alarm.speed));
    row.real(":AHead", asWritten(alarm.direction));
    row.real(":Along", alarm.longitude);
    row.real(":Alat", alarm.latitude);
    row.integer(":Avalid", alarm.valid ? 1 : 0);
    return stored(row.insert(), u"alarmlog_log", fileName);
}

bool AlarmLogStore::ArchiveMessage(int vehicleId, int typeCode, const QString& text, const QString& typeLabel,
                                   const QDateTime& time)
{
    const TCarInfo* car = m_registries.FindCarById(vehicleId);
    QString fileName;
    Row row(todays(&AlarmLogStore::m_messageInsert, fileName));
    row.integer(":Acar_id", vehicleId);
    row.text(":Acar_number", car == nullptr ? QString() : TrimText(car->plate).toUpper());
    row.dateTime(":ARecvTime", time);
    row.integer(":AMsgTypeId", typeCode);
    row.text(":AMsgType", typeLabel);
    row.text(":AMsg", text);
    row.text(":Atypeidtoname", MessageTypeName(typeCode));
    return stored(row.insert(), u"alarmlog_active_log", fileName);
}

sqlite3_stmt* AlarmLogStore::todays(Statement AlarmLogStore::*statement, QString& fileName)
{
    fileName = fileNameOf(m_clock.now().date());
    if (fileName != m_fileName || (isOpen() && hasMoved(m_db.get()))) {
        CloseAlarmLog();
    }
    if (!isOpen()) {
        OpenAlarmLogFile(fileName);
    }
    return (this->*statement).get();
}

bool AlarmLogStore::stored(bool inserted, QStringView table, const QString& fileName)
{
    if (!inserted) {
        CloseAlarmLog();
        WriteLog(QStringLiteral("报警日志存档出错！说明：[操作表：%1:%2 出错]！ ").arg(table, fileName));
    }
    return inserted;
}

bool AlarmLogStore::OpenAlarmLogFile(const QString& fileName)
{
    CloseAlarmLog();
    const QDir dir(folder());
    if (!dir.mkpath(QStringLiteral("."))) {
        return false;
    }
    const QString path = dir.filePath(fileName);
    m_fileName = fileName;
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    m_db.reset(db);
    // Every insert is its own commit, so a crash of the client loses no archived row. With WAL and
    // synchronous=NORMAL a commit is an append to the WAL without an fsync (only a power cut may
    // lose the last ones), which keeps a burst of alarms at tens of thousands of inserts a
    // second. The client holds the day's file alone (exclusive locking spares two lock calls per
    // commit, a third of its cost); other tools read a day's file once the client has moved on.
    bool ready = opened == SQLITE_OK && sqlite3_busy_timeout(db, BusyTimeoutMs) == SQLITE_OK
        && execute("PRAGMA locking_mode=EXCLUSIVE") && execute("PRAGMA journal_mode=WAL")
        && execute("PRAGMA synchronous=NORMAL");
    for (const Table& table : Tables) {
        if (ready && !execute(table.probe)) {
            execute(table.create);
        }
    }
    ready = ready && prepare(InsertAlarm, m_alarmInsert) && prepare(InsertMessage, m_messageInsert);
    if (!ready) {
        CloseAlarmLog();
    }
    return ready;
}

void AlarmLogStore::CloseAlarmLog()
{
    m_fileName.clear();
    m_alarmInsert.reset();
    m_messageInsert.reset();
    m_db.reset();
}

bool AlarmLogStore::execute(const char* sql)
{
    return sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool AlarmLogStore::prepare(const char* sql, Statement& statement)
{
    sqlite3_stmt* prepared = nullptr;
    const bool ok = sqlite3_prepare_v3(m_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) == SQLITE_OK;
    statement.reset(prepared);
    return ok;
}
