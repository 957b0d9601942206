#pragma once

#include "clientsession.h"
#include "storage.h"

#include <QHash>

#include <memory>

class Clock;

struct SessionLimits {
    qint64 idleSeconds = 24 * 3600;
    // Rows that all the report work tables of one session may hold together.
    qint64 workTableRows = 100000;

    // How often sessions past the idle limit are looked for.
    qint64 sweepSeconds() const;
};

// Sign-in sessions: a random token per successful sign-in, kept in the database as its hash, so
// that every server on one database accepts it and a session ended by one is ended for all. The
// database decides on each use whether a session lives; a store only caches its user's scope.
class SessionStore {
public:
    SessionStore(Storage& storage, const Clock& clock, SessionLimits limits = {});

    const SessionLimits& limits() const { return m_limits; }
    // A new token for the user.
    QString open(const QString& userName);
    // The session of a token, none when unknown, ended or expired.
    std::shared_ptr<const ClientSession> find(const QString& token);
    // After a password change only the session that changed it stays signed in.
    void endOtherSessions(const ClientSession& kept);
    // Ends every session unused for longer than the idle limit.
    void sweep();

private:
    // Ends the sessions that the condition on AppSession selects, their work tables with them.
    void end(const QString& condition, const QVariantList& params);
    std::shared_ptr<const ClientSession> cached(const QString& tokenHash, const QString& userName);

    Storage& m_storage;
    const Clock& m_clock;
    SessionLimits m_limits;
    QHash<QString, std::shared_ptr<const ClientSession>> m_byTokenHash;
};

// The scope of a user as stored in UserInfo (empty when the user is unknown).
UserScope LoadUserScope(Storage& storage, const QString& userName);
