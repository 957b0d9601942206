#include "worktables.h"

#include "statementcatalogue.h"

namespace {

constexpr int Refused = 400;

const QList<ResultColumn> OnlineColumns = {
    {QStringLiteral("recno"), ColumnType::Integer},
    {QStringLiteral("carid"), ColumnType::Integer},
    {QStringLiteral("gpstime"), ColumnType::DateTime},
    {QStringLiteral("recvtime"), ColumnType::DateTime},
    {QStringLiteral("Mileages"), ColumnType::Real},
};

const QList<ResultColumn> CountColumn = {{QStringLiteral("n"), ColumnType::Integer}};

qint64 count(Storage& storage, const QString& sql, const QVariantList& params)
{
    return storage.query(sql, params, CountColumn).rows[0][0].toLongLong();
}

StatementError missing(const QString& name)
{
    return StatementError(Refused, QStringLiteral("Invalid object name '%1'.").arg(name));
}

} // namespace

WorkTables::WorkTables(Storage& storage, qint64 maxRows)
    : m_storage(storage)
    , m_maxRows(maxRows)
{
}

qint64 WorkTables::rowCount(const ClientSession& session, const QString& name, Kind kind)
{
    const ResultSet found = m_storage.query(QStringLiteral("SELECT RowCount FROM AppWorkTable WHERE TokenHash=? AND Name=? AND Kind=?"),
                                            {session.tokenHash, name, int(kind)}, CountColumn);
    if (found.rows.isEmpty()) {
        throw missing(name);
    }
    return found.rows[0][0].toLongLong();
}

void WorkTables::makeRoom(const ClientSession& session, qint64 rows)
{
    const qint64 held = count(m_storage, QStringLiteral("SELECT COALESCE(SUM(RowCount), 0) FROM AppWorkTable WHERE TokenHash=?"),
                              {session.tokenHash});
    if (held + rows > m_maxRows) {
        throw StatementError(Refused, QStringLiteral("the work tables of a session hold at most %1 rows; this would make %2")
                                          .arg(m_maxRows)
                                          .arg(held + rows));
    }
}

void WorkTables::added(const ClientSession& session, const QString& name, qint64 rows)
{
    m_storage.execute(QStringLiteral("UPDATE AppWorkTable SET RowCount=RowCount+? WHERE TokenHash=? AND Name=?"),
                      {rows, session.tokenHash, name});
}

void WorkTables::create(const ClientSession& session, const QString& name, Kind kind)
{
    m_storage.inTransaction([&] {
        const qint64 tables = count(m_storage, QStringLiteral("SELECT COUNT(*) FROM AppWorkTable WHERE TokenHash=?"), {session.tokenHash});
        if (count(m_storage, QStringLiteral("SELECT COUNT(*) FROM AppWorkTable WHERE TokenHash=? AND Name=?"),
                  {session.tokenHash, name})
            > 0) {
            throw StatementError(Refused, QStringLiteral("There is already an object named '%1'.").arg(name));
        }
        if (tables >= MaxTables) {
            throw StatementError(Refused, QStringLiteral("too many work tables"));
        }
        m_storage.execute(QStringLiteral("INSERT INTO AppWorkTable (TokenHash, Name, Kind, RowCount) VALUES (?, ?, ?, 0)"),
                          {session.tokenHash, name, int(kind)});
    });
}

void WorkTables::drop(const ClientSession& session, const QString& name)
{
    m_storage.inTransaction([&] {
        if (m_storage.execute(QStringLiteral("DELETE FROM AppWorkTable WHERE TokenHash=? AND Name=?"), {session.tokenHash, name})
            == 0) {
            throw StatementError(Refused, QStringLiteral("Cannot drop the table '%1'.").arg(name));
        }
        m_storage.execute(QStringLiteral("DELETE FROM AppWorkRow WHERE TokenHash=? AND Name=?"), {session.tokenHash, name});
    });
}

void WorkTables::addCarId(const ClientSession& session, const QString& name, qint64 carId)
{
    m_storage.inTransaction([&] {
        const qint64 rows = rowCount(session, name, Kind::CarIds);
        makeRoom(session, 1);
        m_storage.execute(QStringLiteral("INSERT INTO AppWorkRow (TokenHash, Name, RecNo, CarId) VALUES (?, ?, ?, ?)"),
                          {session.tokenHash, name, rows + 1, carId});
        added(session, name, 1);
    });
}

qint64 WorkTables::copyLastPositions(const ClientSession& session, const QString& target, const QString& carIds,
                                     const QString& sourceTable, const QString& start, const QString& end)
{
    const QString from =
        QStringLiteral(" FROM %1 WHERE MobileID IN (SELECT CarId FROM AppWorkRow WHERE TokenHash=? AND Name=?) AND Recvtime>=? "
                       "AND Recvtime<=?")
            .arg(sourceTable);
    const QVariantList selection = {session.tokenHash, carIds, start, end};
    return m_storage.inTransaction([&] {
        const qint64 rows = rowCount(session, target, Kind::Online);
        rowCount(session, carIds, Kind::CarIds);
        const qint64 copied = count(m_storage, QStringLiteral("SELECT COUNT(*)") + from, selection);
        makeRoom(session, copied);
        m_storage.execute(QStringLiteral("INSERT INTO AppWorkRow (TokenHash, Name, RecNo, CarId, GpsTime, RecvTime, Mileages) "
                                         "SELECT CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS BIGINT) + ROW_NUMBER() OVER "
                                         "(ORDER BY MobileID, Recvtime), MobileID, GpsTime, Recvtime, Mileages")
                              + from,
                          QVariantList{session.tokenHash, target, rows} + selection);
        added(session, target, copied);
        return copied;
    });
}

ResultSet WorkTables::read(const ClientSession& session, const QString& name)
{
    rowCount(session, name, Kind::Online);
    return m_storage.query(QStringLiteral("SELECT RecNo, CarId, GpsTime, RecvTime, Mileages FROM AppWorkRow WHERE TokenHash=? "
                                          "AND Name=? ORDER BY CarId, RecvTime, RecNo"),
                           {session.tokenHash, name}, OnlineColumns);
}
