/*
 * Opens the local SQLite point file under one named Qt SQL connection, creating its directory and
 * the custompoint table on first use. The destructor removes that connection.
 */
#include "localpointdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

LocalPointDatabase::LocalPointDatabase(QString programDirectory)
    : m_programDirectory(std::move(programDirectory))
{
}

LocalPointDatabase::~LocalPointDatabase()
{
    {
        QSqlDatabase database = QSqlDatabase::database(ConnectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}

QString LocalPointDatabase::path() const
{
    return QDir(m_programDirectory).filePath(QStringLiteral("data/UsrCustomPoint_680.db"));
}

bool LocalPointDatabase::Open()
{
    const QString file = path();
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        return false;
    }
    // Existence is checked before open, because opening SQLite creates an empty file. Only a newly
    // created file gets the table.
    const bool created = !QFileInfo::exists(file);
    // A repeated Open reuses the named connection instead of adding a duplicate.
    QSqlDatabase database = QSqlDatabase::contains(ConnectionName) ? QSqlDatabase::database(ConnectionName, false)
                                                                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    database.setDatabaseName(file);
    if (!database.open()) {
        return false;
    }
    if (created) {
        // A failure here leaves an empty database, as a table that exists already would.
        QSqlQuery(database).exec(QStringLiteral(
            "CREATE TABLE custompoint(recno INTEGER PRIMARY KEY AUTOINCREMENT, xuhao int NULL, mingcheng varchar(200), "
            "ditutype varchar(50), t_long float NULL, t_lat float NULL, imageid int NULL, memot text, GUIDt varchar(50), "
            "addresst text, syncflag int NULL)"));
    }
    return true;
}
