#pragma once

#include "messagearchive.h"

#include <QDate>
#include <QString>

#include <memory>

class Clock;
class Registries;
struct TAlarmData;
struct sqlite3;
struct sqlite3_stmt;

// The local archive of received alarms (table alarm_log) and message-list entries (table
// alarm_active_log): one SQLite file per local day, "data/alarm_log/yyyymmdd.db" in the program
// directory, opened by the day's first insert and kept open with its two prepared inserts until
// the day changes, an insert fails or the window closes. Nothing in the client reads it back.
class AlarmLogStore final : public MessageArchive {
public:
    AlarmLogStore(QString programDirectory, const Clock& clock, const Registries& registries);
    ~AlarmLogStore() override;
    AlarmLogStore(const AlarmLogStore&) = delete;
    AlarmLogStore& operator=(const AlarmLogStore&) = delete;

    // One row of alarm_log; false, with the failure written to the run log, when it could not be
    // stored.
    bool ArchiveAlarm(const QString& plate, const QString& target, const TAlarmData& alarm);
    // One row of alarm_active_log, with the vehicle's plate and the type code's name.
    bool ArchiveMessage(int vehicleId, int typeCode, const QString& text, const QString& typeLabel,
                        const QDateTime& time) override;

    // Opens the day file of that name in folder(), creating the folder, the file and any missing
    // table; false when that fails.
    bool OpenAlarmLogFile(const QString& fileName);
    // Forgets the file name and closes the file.
    void CloseAlarmLog();

    QString folder() const;
    static QString fileNameOf(const QDate& day);
    bool isOpen() const { return m_db != nullptr; }
    // The open file's name; empty when closed.
    const QString& fileName() const { return m_fileName; }

private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    // The statement of today's file, opening it first when needed; null when it cannot be had.
    sqlite3_stmt* todays(Statement AlarmLogStore::*statement, QString& fileName);
    bool execute(const char* sql);
    bool prepare(const char* sql, Statement& statement);
    // After an insert: a failure closes the file, so the next insert opens it again, and is logged.
    bool stored(bool inserted, QStringView table, const QString& fileName);

    const QString m_programDirectory;
    const Clock& m_clock;
    const Registries& m_registries;
    QString m_fileName;
    std::unique_ptr<sqlite3, DatabaseCloser> m_db;
    // Declared after the database: statements are finalized before it closes.
    Statement m_alarmInsert;
    Statement m_messageInsert;
};
