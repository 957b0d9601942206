/*
 * Keeps sign-in sessions in the AppSession table, keyed by token hash, and caches the signed-in
 * user's scope per token hash. open stores a new session. find checks the stored last use against
 * the idle limit on every call and writes it back at most once per touch interval. end removes
 * sessions together with their AppWorkRow and AppWorkTable rows in one transaction. The cache only
 * saves scope loads; whether a session lives is always answered by the database.
 */
#include "sessionstore.h"

#include "clock.h"
#include "datetimetext.h"
#include "passwords.h"

namespace {

// Last use is written back at most this often, so that reads stay reads.
constexpr qint64 TouchSeconds = 60;
// Sessions whose scope is kept at once; the database still knows the others.
constexpr qsizetype MaxCached = 10000;

qint64 touchSeconds(qint64 idleLimitSeconds)
{
    // With the default idle limit of a day this gives 60 seconds, and with an idle limit of 100
    // seconds it gives 50, so a session in use is refreshed well before it expires.
    return qMin(TouchSeconds, idleLimitSeconds / 2);
}

} // namespace

qint64 SessionLimits::sweepSeconds() const
{
    // The default 86400 / 4 = 21600 is held down to 60, and an idle limit of 2 gives 0, which is
    // raised to 1.
    return qBound<qint64>(1, idleSeconds / 4, TouchSeconds);
}

UserScope LoadUserScope(Storage& storage, const QString& userName)
{
    const ResultSet rows = storage.query(
        QStringLiteral("SELECT User_WatchRangeType, User_RangerList FROM UserInfo WHERE User_Name=?"), {userName},
        {{QStringLiteral("User_WatchRangeType"), ColumnType::Text}, {QStringLiteral("User_RangerList"), ColumnType::Text}});
    if (rows.rows.isEmpty()) {
        return {};
    }
    return UserScope(rows.rows[0][0].toString(), rows.rows[0][1].toString());
}

SessionStore::SessionStore(Storage& storage, const Clock& clock, SessionLimits limits)
    : m_storage(storage)
    , m_clock(clock)
    , m_limits(limits)
{
}

QString SessionStore::open(const QString& userName)
{
    const QString token = Passwords::newToken();
    const QString hash = Passwords::tokenHash(token);
    const QString now = DateTimeText::formatDateTime(m_clock.now());
    m_storage.execute(QStringLiteral("INSERT INTO AppSession (TokenHash, User_Name, Created, LastUsed) VALUES (?, ?, ?, ?)"),
                      {hash, userName, now, now});
    cached(hash, userName);
    return token;
}

std::shared_ptr<const ClientSession> SessionStore::cached(const QString& tokenHash, const QString& userName)
{
    const auto found = m_byTokenHash.constFind(tokenHash);
    // A cached entry is reused only for the same user; otherwise the scope is loaded again and
    // replaces the entry.
    if (found != m_byTokenHash.cend() && found.value()->userName == userName) {
        return found.value();
    }
    if (m_byTokenHash.size() >= MaxCached) {
        // Past the cap the whole cache is dropped rather than one entry, and sessions still in use
        // load their scope again on their next find.
        m_byTokenHash.clear();
    }
    auto session = std::make_shared<const ClientSession>(ClientSession{tokenHash, userName, LoadUserScope(m_storage, userName)});
    m_byTokenHash.insert(tokenHash, session);
    return session;
}

std::shared_ptr<const ClientSession> SessionStore::find(const QString& token)
{
    if (token.isEmpty()) {
        return nullptr;
    }
    const QString hash = Passwords::tokenHash(token);
    const ResultSet rows = m_storage.query(
        QStringLiteral("SELECT User_Name, LastUsed FROM AppSession WHERE TokenHash=?"), {hash},
        {{QStringLiteral("User_Name"), ColumnType::Text}, {QStringLiteral("LastUsed"), ColumnType::DateTime}});
    if (rows.rows.isEmpty()) {
        m_byTokenHash.remove(hash);
        return nullptr;
    }
    const QDateTime now = m_clock.now();
    const QDateTime lastUsed = DateTimeText::parseDateTime(rows.rows[0][1].toString());
    // A last use that cannot be parsed ends the session just as an expired one would.
    if (!lastUsed.isValid() || lastUsed.secsTo(now) > m_limits.idleSeconds) {
        m_byTokenHash.remove(hash);
        end(QStringLiteral("TokenHash=?"), {hash});
        return nullptr;
    }
    // Last use is written only once the touch interval has passed, so most finds cost a single
    // read.
    if (lastUsed.secsTo(now) >= touchSeconds(m_limits.idleSeconds)
        && m_storage.execute(QStringLiteral("UPDATE AppSession SET LastUsed=? WHERE TokenHash=?"),
                             {DateTimeText::formatDateTime(now), hash})
            == 0) {
        // Ended meanwhile by another thread or server.
        m_byTokenHash.remove(hash);
        return nullptr;
    }
    return cached(hash, rows.rows[0][0].toString());
}

void SessionStore::endOtherSessions(const ClientSession& kept)
{
    end(QStringLiteral("User_Name=? AND TokenHash<>?"), {kept.userName, kept.tokenHash});
    // The cache is pruned the same way, keeping the entry of the kept session.
    m_byTokenHash.removeIf([&](const auto& entry) {
        return entry.value()->userName == kept.userName && entry.key() != kept.tokenHash;
    });
}

void SessionStore::sweep()
{
    // Sessions last used before now minus the idle limit are ended. The cache is left alone here;
    // find drops a stale entry when it meets one.
    const QDateTime oldest = m_clock.now().addSecs(-m_limits.idleSeconds);
    end(QStringLiteral("LastUsed<?"), {DateTimeText::formatDateTime(oldest)});
}

void SessionStore::end(const QString& condition, const QVariantList& params)
{
    const QString sessions = QStringLiteral("TokenHash IN (SELECT TokenHash FROM AppSession WHERE %1)").arg(condition);
    m_storage.inTransaction([&] {
        // Work rows and work tables go first because their conditions select through AppSession,
        // so deleting the sessions first would leave them behind.
        m_storage.execute(QStringLiteral("DELETE FROM AppWorkRow WHERE ") + sessions, params);
        m_storage.execute(QStringLiteral("DELETE FROM AppWorkTable WHERE ") + sessions, params);
        m_storage.execute(QStringLiteral("DELETE FROM AppSession WHERE ") + condition, params);
    });
}
