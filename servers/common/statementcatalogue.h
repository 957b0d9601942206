#pragma once

#include "clientsession.h"
#include "statementpattern.h"
#include "storage.h"

#include <stdexcept>

class SessionStore;

enum class StatementMode { Open, Execute };

// A statement that is refused (status 400: not in the catalogue, 401: needs a signed-in
// session) or that failed while running (400 with the database's text).
class StatementError : public std::runtime_error {
public:
    StatementError(int status, const QString& message);
    int status() const { return m_status; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_status;
};

struct StatementResult {
    QString statementId;
    ResultSet rows;
    qint64 rowsAffected = 0;
    // Set by a successful sign-in.
    QString newToken;
};

// The only statements the servers run: the exact texts the client sends, each matched as a
// whole and run as a parameterised statement within the signed-in user's scope.
class StatementCatalogue {
    struct Entry;

public:
    static const QString NotAllowed;

    // A statement text found in the catalogue, with the values of its holes.
    class Match {
    public:
        bool signsIn() const;

    private:
        friend class StatementCatalogue;
        const Entry* m_entry = nullptr;
        QStringList m_values;
    };

    StatementCatalogue(Storage& storage, SessionStore& sessions);

    // Finds the statement without running it. Throws StatementError when the text is not in
    // the catalogue or needs a session that is missing.
    Match match(QStringView provider, StatementMode mode, const QString& sql, const ClientSession* session) const;
    // Throws StatementError.
    StatementResult run(const Match& statement, ClientSession* session);
    StatementResult run(QStringView provider, StatementMode mode, const QString& sql, ClientSession* session);

private:
    using Handler = StatementResult (StatementCatalogue::*)(const QStringList& values, ClientSession* session);
    struct Entry {
        QString id;
        QString provider;
        StatementMode mode;
        bool needsSession;
        StatementPattern pattern;
        Handler handler;
    };
    static QList<Entry> entries();

    StatementResult signIn(const QStringList& values, ClientSession* session);
    StatementResult ownUser(const QStringList& values, ClientSession* session);
    StatementResult vehicleCount(const QStringList& values, ClientSession* session);
    StatementResult customerVehicles(const QStringList& values, ClientSession* session);
    StatementResult vehicle(const QStringList& values, ClientSession* session);
    StatementResult customer(const QStringList& values, ClientSession* session);
    StatementResult commandCatalogue(const QStringList& values, ClientSession* session);
    StatementResult userRights(const QStringList& values, ClientSession* session);
    StatementResult modelCommands(const QStringList& values, ClientSession* session);
    StatementResult systemConfig(const QStringList& values, ClientSession* session);
    StatementResult currentVersion(const QStringList& values, ClientSession* session);
    StatementResult changePassword(const QStringList& values, ClientSession* session);
    StatementResult dropOnlineTable(const QStringList& values, ClientSession* session);
    StatementResult dropCarIdTable(const QStringList& values, ClientSession* session);
    StatementResult createOnlineTable(const QStringList& values, ClientSession* session);
    StatementResult createCarIdTable(const QStringList& values, ClientSession* session);
    StatementResult insertCarId(const QStringList& values, ClientSession* session);
    StatementResult copyDailyLast(const QStringList& values, ClientSession* session);
    StatementResult copyCurrentLast(const QStringList& values, ClientSession* session);
    StatementResult readOnlineTable(const QStringList& values, ClientSession* session);
    StatementResult updateVehicle(const QStringList& values, ClientSession* session);
    StatementResult updateOwnerMessage(const QStringList& values, ClientSession* session);

    ResultSet vehicleRows(const QString& where, const QVariantList& params, const ClientSession& session);
    bool vehicleInScope(qint64 vehicleId, const ClientSession& session);
    StatementResult copyLastPositions(const QString& sourceTable, const QStringList& values, ClientSession& session);
    StatementResult createWorkTable(const QString& name, WorkTable::Kind kind, ClientSession& session);
    StatementResult dropWorkTable(const QString& name, ClientSession& session);
    WorkTable& workTable(const QString& name, WorkTable::Kind kind, ClientSession& session);

    Storage& m_storage;
    SessionStore& m_sessions;
    QList<Entry> m_entries;
};
