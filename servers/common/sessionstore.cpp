#include "sessionstore.h"

#include "clock.h"
#include "datetimetext.h"
#include "passwords.h"

namespace {

// Last use is written back at most this often, so that reads stay reads.
constexpr qint64 TouchSeconds = 60;

qint64 touchSeconds(qint64 idleLimitSeconds)
{
    return qMin(TouchSeconds, idleLimitSeconds / 2);
}

} // namespace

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

SessionStore::SessionStore(Storage& storage, const Clock& clock, qint64 idleLimitSeconds)
    : m_storage(storage)
    , m_clock(clock)
    , m_idleLimitSeconds(idleLimitSeconds)
{
}

QString SessionStore::open(const QString& userName)
{
    const QString token = Passwords::newToken();
    const QString hash = Passwords::tokenHash(token);
    const QDateTime now = m_clock.now();
    const QString nowText = DateTimeText::formatDateTime(now);
    m_storage.execute(QStringLiteral("INSERT INTO AppSession (TokenHash, User_Name, Created, LastUsed) VALUES (?, ?, ?, ?)"),
                      {hash, userName, nowText, nowText});
    auto session = std::make_shared<ClientSession>();
    session->tokenHash = hash;
    session->userName = userName;
    session->scope = LoadUserScope(m_storage, userName);
    session->lastUsed = now;
    m_byTokenHash.insert(hash, session);
    return token;
}

void SessionStore::endOtherSessions(const ClientSession& kept)
{
    m_storage.execute(QStringLiteral("DELETE FROM AppSession WHERE User_Name=? AND TokenHash<>?"), {kept.userName, kept.tokenHash});
    m_byTokenHash.removeIf([&](const auto& entry) {
        return entry.value()->userName == kept.userName && entry.key() != kept.tokenHash;
    });
}

ClientSession* SessionStore::find(const QString& token)
{
    if (token.isEmpty()) {
        return nullptr;
    }
    const QString hash = Passwords::tokenHash(token);
    const QDateTime now = m_clock.now();
    std::shared_ptr<ClientSession> session = m_byTokenHash.value(hash);
    if (!session) {
        const ResultSet rows = m_storage.query(
            QStringLiteral("SELECT User_Name, LastUsed FROM AppSession WHERE TokenHash=?"), {hash},
            {{QStringLiteral("User_Name"), ColumnType::Text}, {QStringLiteral("LastUsed"), ColumnType::DateTime}});
        if (rows.rows.isEmpty()) {
            return nullptr;
        }
        session = std::make_shared<ClientSession>();
        session->tokenHash = hash;
        session->userName = rows.rows[0][0].toString();
        session->scope = LoadUserScope(m_storage, session->userName);
        session->lastUsed = DateTimeText::parseDateTime(rows.rows[0][1].toString());
        m_byTokenHash.insert(hash, session);
    }
    if (!session->lastUsed.isValid() || session->lastUsed.secsTo(now) > m_idleLimitSeconds) {
        m_byTokenHash.remove(hash);
        m_storage.execute(QStringLiteral("DELETE FROM AppSession WHERE TokenHash=?"), {hash});
        return nullptr;
    }
    if (session->lastUsed.secsTo(now) >= touchSeconds(m_idleLimitSeconds)) {
        session->lastUsed = now;
        // Another server on the same database may have ended the session meanwhile.
        if (m_storage.execute(QStringLiteral("UPDATE AppSession SET LastUsed=? WHERE TokenHash=?"),
                              {DateTimeText::formatDateTime(now), hash})
            == 0) {
            m_byTokenHash.remove(hash);
            return nullptr;
        }
    }
    return session.get();
}
