#pragma once

#include "clientsession.h"
#include "statementpattern.h"
#include "storage.h"
#include "worktables.h"

#include <stdexcept>

class SessionStore;
class UserConcurrency;

enum class StatementMode { Open, Execute };

// A statement that is refused (status 400: not in the catalogue, 401: needs a signed-in
// session, 429: the user runs as many history requests as allowed) or that failed while
// running (400 with the database's text).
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

// The only statements the servers run: the exact texts the client and its history program send,
// each matched as a whole and run as a parameterised statement within the signed-in user's scope.
class StatementCatalogue {
    struct Entry;

public:
    static const QString NotAllowed;

    // A statement text found in the catalogue, with the values of its holes.
    class Match {
    public:
        bool signsIn() const;
        // With signsIn(): the user name it signs in with.
        QString signInName() const { return m_values.value(0); }

    private:
        friend class StatementCatalogue;
        const Entry* m_entry = nullptr;
        QStringList m_values;
    };

    // History statements come in pages of at most this many rows.
    static constexpr qint64 MaxHistoryPageRows = 5000;

    // historyRequests bounds each user's history statements running at once; without it they
    // are not bounded.
    StatementCatalogue(Storage& storage, SessionStore& sessions, UserConcurrency* historyRequests = nullptr);

    // Finds the statement without running it. Throws StatementError when the text is not in
    // the catalogue or needs a session that is missing.
    Match match(QStringView provider, StatementMode mode, const QString& sql, const ClientSession* session) const;
    // Throws StatementError.
    StatementResult run(const Match& statement, const ClientSession* session);
    StatementResult run(QStringView provider, StatementMode mode, const QString& sql, const ClientSession* session);

private:
    using Handler = StatementResult (StatementCatalogue::*)(const QStringList& values, const ClientSession* session);
    struct Entry {
        QString id;
        QString provider;
        StatementMode mode;
        bool needsSession;
        StatementPattern pattern;
        Handler handler;
    };
    static QList<Entry> entries();

    StatementResult signIn(const QStringList& values, const ClientSession* session);
    StatementResult ownUser(const QStringList& values, const ClientSession* session);
    StatementResult vehicleCount(const QStringList& values, const ClientSession* session);
    StatementResult customerVehicles(const QStringList& values, const ClientSession* session);
    StatementResult vehicle(const QStringList& values, const ClientSession* session);
    StatementResult customer(const QStringList& values, const ClientSession* session);
    StatementResult commandCatalogue(const QStringList& values, const ClientSession* session);
    StatementResult userRights(const QStringList& values, const ClientSession* session);
    StatementResult modelCommands(const QStringList& values, const ClientSession* session);
    StatementResult systemConfig(const QStringList& values, const ClientSession* session);
    StatementResult currentVersion(const QStringList& values, const ClientSession* session);
    StatementResult changePassword(const QStringList& values, const ClientSession* session);
    StatementResult dropOnlineTable(const QStringList& values, const ClientSession* session);
    StatementResult dropCarIdTable(const QStringList& values, const ClientSession* session);
    StatementResult createOnlineTable(const QStringList& values, const ClientSession* session);
    StatementResult createCarIdTable(const QStringList& values, const ClientSession* session);
    StatementResult insertCarId(const QStringList& values, const ClientSession* session);
    StatementResult copyDailyLast(const QStringList& values, const ClientSession* session);
    StatementResult copyCurrentLast(const QStringList& values, const ClientSession* session);
    StatementResult readOnlineTable(const QStringList& values, const ClientSession* session);
    StatementResult updateVehicle(const QStringList& values, const ClientSession* session);
    StatementResult updateOwnerMessage(const QStringList& values, const ClientSession* session);
    StatementResult trackHistory(const QStringList& values, const ClientSession* session);
    StatementResult operationHistory(const QStringList& values, const ClientSession* session);
    StatementResult alarmHistory(const QStringList& values, const ClientSession* session);

    ResultSet vehicleRows(const QString& where, const QVariantList& params, const ClientSession& session);
    bool vehicleInScope(qint64 vehicleId, const ClientSession& session);
    StatementResult copyLastPositions(const QString& sourceTable, const QStringList& values, const ClientSession& session);
    StatementResult vehicleHistory(const TableDef& table, const QString& timeColumn, const QStringList& values,
                                   const ClientSession& session);

    Storage& m_storage;
    SessionStore& m_sessions;
    UserConcurrency* m_historyRequests;
    WorkTables m_workTables;
    QList<Entry> m_entries;
};
