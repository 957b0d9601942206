/*
 * Hashes and checks passwords with libsodium's Argon2id string form, and makes random session
 * tokens and their SHA-256 for storage. Each function that calls libsodium first goes through
 * ensureSodium, which starts the library once per process and throws if it cannot.
 */
#include "passwords.h"

#include <QCryptographicHash>

#include <sodium.h>

#include <stdexcept>

namespace Passwords {

namespace {

void ensureSodium()
{
    // The static is set on the first call, even across threads, and a failed start throws again on
    // every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("libsodium cannot start");
    }
}

} // namespace

QString hash(const QString& password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(stored, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return QString::fromLatin1(stored);
}

bool verify(const QString& storedHash, const QString& password)
{
    ensureSodium();
    const QByteArray stored = storedHash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    // The length check keeps the stored text within the size of libsodium's string form, so stored
    // text of that size or longer fails without any hashing.
    return stored.size() < crypto_pwhash_STRBYTES
        && crypto_pwhash_str_verify(stored.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

bool verifyUser(const QString& storedHash, const QString& password)
{
    if (storedHash.isEmpty()) {
        // It is built on first need and kept for the process, so only the first unknown name pays
        // for both a hash and a check.
        static const QString decoy = hash(QStringLiteral("decoy"));
        verify(decoy, password);
        return false;
    }
    return verify(storedHash, password);
}

QString newToken()
{
    ensureSodium();
    unsigned char random[32];
    randombytes_buf(random, sizeof(random));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof(random)).toHex());
}

QString tokenHash(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

} // namespace Passwords
