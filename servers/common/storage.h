#pragma once

#include "schema.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ResultColumn {
    QString name;
    ColumnType type = ColumnType::Text;
};

// Rows of a query with their column names and types. Values are null, qint64 (Integer),
// double (Real) or QString (Text, and DateTime as "yyyy-MM-dd HH:mm:ss").
struct ResultSet {
    QList<ResultColumn> columns;
    QList<QVariantList> rows;

    qsizetype indexOf(QStringView column) const;
    QVariant value(qsizetype row, QStringView column) const;
};

// The fleet database: an SQLite file or a PostgreSQL database behind the same operations.
// Statements use unquoted names and "?" placeholders, which both understand alike.
class Storage {
public:
    enum class Dialect { SQLite, PostgreSQL };

    // "sqlite:/path/fleet.db" or "postgresql://user[:password]@host[:port]/database"
    // ("?host=/socket/dir" for a local socket). Throws StorageError.
    static std::unique_ptr<Storage> open(const QString& url);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    Dialect dialect() const { return m_dialect; }
    void createSchema();
    // On PostgreSQL, the day's partition of a table split by day, unless it has one; rows of a
    // day without one go to the table's default partition, and a day's partition cannot be added
    // once that holds rows of the day (StorageError). Nothing on SQLite or for other tables.
    void addDayPartition(const TableDef& table, QDate day);

    // "t.col AS "Col", ..." for every column of the table.
    static QString selectList(const TableDef& table, const QString& alias);

    // After a bulk load: on PostgreSQL, whose plans follow its statistics, the statistics made
    // anew at once rather than when the server next gets round to it. Nothing on SQLite.
    void analyze();

    ResultSet query(const QString& sql, const QVariantList& params, const QList<ResultColumn>& columns);
    // Rows of one table: "SELECT <all columns> FROM <table> t " + tail.
    ResultSet selectFrom(const TableDef& table, const QString& tail, const QVariantList& params);
    qint64 execute(const QString& sql, const QVariantList& params = {});
    // Inserts the rows, each holding the named columns in order, many rows per statement;
    // conflict, when given, is the statement's ON CONFLICT clause.
    void insert(const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
                const QString& conflict = {});

    // Statements between transaction() and commit() take effect together, or after rollback()
    // not at all. A transaction begun inside another is a savepoint of it.
    void transaction();
    void commit();
    void rollback();
    // Runs the work in a transaction: committed when it returns, rolled back when it throws.
    template <typename Work>
    auto inTransaction(Work&& work) -> decltype(work());

    // PostgreSQL's LISTEN/NOTIFY, for servers that share one database. heard runs on this
    // connection's thread for each notification on the channel, its own included. Throws
    // StorageError, on SQLite too.
    void listen(const QString& channel, std::function<void(const QString& payload)> heard);
    // Delivered when the current transaction commits, or at once outside one.
    void notify(const QString& channel, const QString& payload);

private:
    Storage(Dialect dialect, QSqlDatabase database);
    // The executed statement, positioned before its first row; valid until the next run.
    QSqlQuery& run(const QString& sql, const QVariantList& params);

    Dialect m_dialect;
    QString m_connectionName;
    QSqlDatabase m_database;
    int m_transactionDepth = 0;
    // Whether each table that may be split by day is.
    bool splitByDay(const TableDef& table);
    QHash<QString, bool> m_splitByDay;
    // SQLite past QtSql: statements prepared once, values bound by position.
    struct sqlite3_stmt* nativeStatement(const QString& sql);
    static void bindNatively(struct sqlite3_stmt* statement, const QVariantList& values);
    void insertNatively(const QString& sql, const QList<QVariantList>& rows);
    // PostgreSQL past QtSql: rows streamed by COPY, far cheaper to send and to store than an
    // INSERT of the same rows.
    void copyInto(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);
    ResultSet queryNatively(const QString& sql, const QVariantList& params, const QList<ResultColumn>& columns);

    // Statements prepared once and run again with new values; each is read to its end before
    // the next statement runs.
    QHash<QString, QSqlQuery> m_prepared;
    QSqlQuery m_direct;
    // The statement text of each selectFrom, built once.
    QHash<QString, QString> m_selectSql;
    // Inserts and queries on SQLite go past QtSql, whose SQLite driver looks each parameter up
    // by name and describes every column of each statement it runs.
    QHash<QString, struct sqlite3_stmt*> m_nativeStatements;
};

QList<ResultColumn> ResultColumns(const TableDef& table);

template <typename Work>
auto Storage::inTransaction(Work&& work) -> decltype(work())
{
    transaction();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            commit();
        } else {
            auto result = work();
            commit();
            return result;
        }
    } catch (...) {
        rollback();
        throw;
    }
}
