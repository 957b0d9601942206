#pragma once

#include "clientsession.h"
#include "storage.h"

// The report work tables a client creates for one statistics query, kept in the database under
// the session that created them and seen by no other: a list of vehicles, and the last positions
// copied for them. All the tables of one session together hold a bounded number of rows; they
// go when they are dropped or when the session ends.
class WorkTables {
public:
    enum class Kind { Online = 0, CarIds = 1 };
    // Tables one session may hold at once.
    static constexpr qint64 MaxTables = 16;

    WorkTables(Storage& storage, qint64 maxRows);

    // Each throws StatementError with the text the client knows from its database.
    void create(const ClientSession& session, const QString& name, Kind kind);
    void drop(const ClientSession& session, const QString& name);
    void addCarId(const ClientSession& session, const QString& name, qint64 carId);
    // Copies the rows of a last-position table for the listed vehicles received between start
    // and end; the number copied.
    qint64 copyLastPositions(const ClientSession& session, const QString& target, const QString& carIds,
                             const QString& sourceTable, const QString& start, const QString& end);
    // recno, carid, gpstime, recvtime, Mileages by vehicle and time received.
    ResultSet read(const ClientSession& session, const QString& name);

private:
    // The rows the table holds; throws when the session has no such table of that kind.
    qint64 rowCount(const ClientSession& session, const QString& name, Kind kind);
    // Throws when the session's tables would hold more than the bound with the rows added.
    void makeRoom(const ClientSession& session, qint64 rows);
    void added(const ClientSession& session, const QString& name, qint64 rows);

    Storage& m_storage;
    qint64 m_maxRows;
};
