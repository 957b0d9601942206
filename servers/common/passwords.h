#pragma once

#include <QString>

// Passwords are kept as Argon2id hashes; the text of a password never reaches the database.
namespace Passwords {

QString hash(const QString& password);
bool verify(const QString& storedHash, const QString& password);
// As verify, for a user that may be unknown (an empty stored hash): an unknown user costs the same
// work and fails, so that the time taken does not tell which names exist.
bool verifyUser(const QString& storedHash, const QString& password);

// A random token of 32 bytes as hex, and its SHA-256 as hex for storage.
QString newToken();
QString tokenHash(const QString& token);

} // namespace Passwords
