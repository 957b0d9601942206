#pragma once

#include <QString>

class QDateTime;

class Storage;

// The authentication codes of JT/T 808 terminals, kept in the fleet database as hashes, so
// that a code survives a restart and opens every server instance on the database.
class Jt808Codes {
public:
    explicit Jt808Codes(Storage& storage);

    // A new random code for the terminal, replacing any it had. Throws StorageError.
    QString issue(const QString& phoneKey, qint64 vehicleId, const QDateTime& now);
    // Whether the code is the terminal's, compared in constant time. Throws StorageError.
    bool check(const QString& phoneKey, const QString& code);
    // The terminal registers anew before it is served again. Throws StorageError.
    void revoke(const QString& phoneKey);

private:
    Storage& m_storage;
};
