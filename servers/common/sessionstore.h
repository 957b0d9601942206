#pragma once

#include "clientsession.h"

#include <QHash>

#include <memory>

class Clock;

// Sign-in sessions: a random token per successful sign-in, kept in the database as its hash
// (so that several servers on one database share them) and cached here with the state that
// lives only in this process.
class SessionStore {
public:
    static constexpr qint64 DefaultIdleLimitSeconds = 24 * 3600;

    SessionStore(Storage& storage, const Clock& clock, qint64 idleLimitSeconds = DefaultIdleLimitSeconds);

    // A new token for the user.
    QString open(const QString& userName);
    // The session of a token, none when unknown or expired.
    ClientSession* find(const QString& token);
    // After a password change only the session that changed it stays signed in.
    void endOtherSessions(const ClientSession& kept);

private:
    Storage& m_storage;
    const Clock& m_clock;
    qint64 m_idleLimitSeconds;
    QHash<QString, std::shared_ptr<ClientSession>> m_byTokenHash;
};

// The scope of a user as stored in UserInfo (empty when the user is unknown).
UserScope LoadUserScope(Storage& storage, const QString& userName);
