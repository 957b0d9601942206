/*
 * Issues, checks and revokes the authentication codes of JT/T 808 terminals, storing only a hash
 * per phone key in the Jt808Terminal table. issue writes a new code over any earlier row of the
 * phone, check hashes the offered code and compares it with the stored hash, and revoke deletes
 * the row.
 */
#include "jt808codes.h"

#include "datetimetext.h"
#include "passwords.h"
#include "storage.h"

#include <QDateTime>

#include <sodium.h>

namespace {

// Half a token: 128 random bits as 32 characters, which every terminal's buffer takes.
constexpr qsizetype CodeLength = 32;

} // namespace

Jt808Codes::Jt808Codes(Storage& storage)
    : m_storage(storage)
{
}

QString Jt808Codes::issue(const QString& phoneKey, qint64 vehicleId, const QDateTime& now)
{
    // Only the first CodeLength characters are kept and hashed, so the terminal must offer exactly
    // this shortened code.
    const QString code = Passwords::newToken().left(CodeLength);
    // The upsert keeps one row per phone: issuing again replaces the vehicle, hash and time, so
    // the earlier code stops matching.
    m_storage.execute(QStringLiteral("INSERT INTO Jt808Terminal (Phone, MobileID, CodeHash, Registered) VALUES (?, ?, ?, ?) "
                                     "ON CONFLICT (Phone) DO UPDATE SET MobileID=excluded.MobileID, CodeHash=excluded.CodeHash, "
                                     "Registered=excluded.Registered"),
                      {phoneKey, vehicleId, Passwords::tokenHash(code), DateTimeText::formatDateTime(now)});
    return code;
}

bool Jt808Codes::check(const QString& phoneKey, const QString& code)
{
    const ResultSet rows = m_storage.query(QStringLiteral("SELECT CodeHash FROM Jt808Terminal WHERE Phone=?"), {phoneKey},
                                           {{QStringLiteral("CodeHash"), ColumnType::Text}});
    // A phone without a row yields an empty stored hash, and the size test below then decides.
    const QByteArray stored = rows.rows.isEmpty() ? QByteArray() : rows.rows[0][0].toString().toLatin1();
    const QByteArray offered = Passwords::tokenHash(code).toLatin1();
    // sodium_memcmp reads size bytes from both buffers, so it runs only once the sizes agree.
    return stored.size() == offered.size() && sodium_memcmp(stored.constData(), offered.constData(), size_t(stored.size())) == 0;
}

void Jt808Codes::revoke(const QString& phoneKey)
{
    m_storage.execute(QStringLiteral("DELETE FROM Jt808Terminal WHERE Phone=?"), {phoneKey});
}
