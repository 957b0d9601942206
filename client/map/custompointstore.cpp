/*
 * Stores custom points in a local SQLite file under the program's data folder, through one named
 * connection shared by every call. Open must succeed before the other calls: it creates the
 * folder, opens or reuses the connection and makes the table if missing. Points are keyed by GUIDt
 * for update and delete, while recno only orders rows with equal names on load.
 */
#include "custompointstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QSqlDatabase database()
{
    // With false the named connection is returned without opening it; Open does the opening.
    return QSqlDatabase::database(CustomPointStore::ConnectionName, false);
}

void bindPoint(QSqlQuery& query, const CustomPoint& point)
{
    query.bindValue(QStringLiteral(":xuhao"), point.xuhao);
    // Text fields are trimmed on the way in, as LoadAll trims them on the way out.
    query.bindValue(QStringLiteral(":mingcheng"), point.mingcheng.trimmed());
    query.bindValue(QStringLiteral(":ditutype"), point.ditutype);
    query.bindValue(QStringLiteral(":t_long"), point.t_long);
    query.bindValue(QStringLiteral(":t_lat"), point.t_lat);
    query.bindValue(QStringLiteral(":imageid"), point.imageid);
    query.bindValue(QStringLiteral(":memot"), point.memot.trimmed());
    query.bindValue(QStringLiteral(":GUIDt"), point.GUIDt);
    query.bindValue(QStringLiteral(":addresst"), point.addresst.trimmed());
}

// True when the statement changed a row.
bool execute(const QString& statement, const CustomPoint& point)
{
    QSqlQuery query(database());
    if (!query.prepare(statement)) {
        return false;
    }
    bindPoint(query, point);
    // A statement that ran but matched nothing counts as failure, e.g. updating a GUID not in the
    // table.
    return query.exec() && query.numRowsAffected() > 0;
}

} // namespace

CustomPointStore::CustomPointStore(QString programDirectory)
    : m_programDirectory(std::move(programDirectory))
{
}

CustomPointStore::~CustomPointStore()
{
    // Closed before removal so the connection is no longer open when it is dropped.
    database().close();
    QSqlDatabase::removeDatabase(ConnectionName);
}

QString CustomPointStore::path() const
{
    return QDir(m_programDirectory).filePath(QStringLiteral("data/UsrCustomPoint_680.db"));
}

bool CustomPointStore::Open()
{
    const QString file = path();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        return false;
    }
    // Opening again reuses the existing named connection instead of adding a second one under the
    // same name.
    QSqlDatabase points = QSqlDatabase::contains(ConnectionName)
        ? database()
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    points.setDatabaseName(file);
    if (!points.open()) {
        return false;
    }
    // A failure here shows at the first statement.
    QSqlQuery(points).exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS custompoint(recno INTEGER PRIMARY KEY AUTOINCREMENT, xuhao int NULL, mingcheng varchar(200), "
        "ditutype varchar(50), t_long float NULL, t_lat float NULL, imageid int NULL, memot text, GUIDt varchar(50), "
        "addresst text, syncflag int NULL)"));
    return true;
}

std::optional<QList<CustomPoint>> CustomPointStore::LoadAll() const
{
    QSqlQuery query(database());
    // Ordered by name, then by recno for equal names.
    if (!query.exec(QStringLiteral(" select * from  custompoint order by mingcheng,recno"))) {
        return std::nullopt;
    }
    QList<CustomPoint> points;
    while (query.next()) {
        CustomPoint point;
        // xuhao is renumbered from 1 in load order, not read from the file, so stored numbers do
        // not matter here.
        point.xuhao = int(points.size()) + 1;
        point.mingcheng = query.value(QStringLiteral("mingcheng")).toString().trimmed();
        point.ditutype = query.value(QStringLiteral("ditutype")).toString().trimmed();
        point.t_long = query.value(QStringLiteral("t_long")).toDouble();
        point.t_lat = query.value(QStringLiteral("t_lat")).toDouble();
        point.imageid = query.value(QStringLiteral("imageid")).toInt();
        point.memot = query.value(QStringLiteral("memot")).toString().trimmed();
        point.GUIDt = query.value(QStringLiteral("GUIDt")).toString().trimmed();
        point.addresst = query.value(QStringLiteral("addresst")).toString().trimmed();
        points.append(point);
    }
    return points;
}

bool CustomPointStore::Insert(const CustomPoint& point) const
{
    return execute(QStringLiteral(" insert into custompoint(xuhao,mingcheng,ditutype,t_long,t_lat,imageid,memot,GUIDt,addresst) "
                                  "values(:xuhao,:mingcheng,:ditutype,:t_long,:t_lat,:imageid,:memot,:GUIDt,:addresst) "),
                   point);
}

bool CustomPointStore::Update(const CustomPoint& point) const
{
    // GUIDt is bound only for the where clause, so a point's GUID stays the same on update.
    return execute(QStringLiteral(" update  custompoint set xuhao=:xuhao,mingcheng=:mingcheng,ditutype=:ditutype,"
                                  "t_long=:t_long,t_lat=:t_lat,imageid=:imageid,memot=:memot,addresst=:addresst  "
                                  "where GUIDt=:GUIDt "),
                   point);
}

bool CustomPointStore::Delete(const QString& guid) const
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral(" delete from   custompoint  where GUIDt=:GUIDt "));
    query.bindValue(QStringLiteral(":GUIDt"), guid);
    // Unlike Insert and Update, success here only needs the statement to run; no row count is
    // checked.
    return query.exec();
}
