#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Storage;

struct SeedOptions {
    int customers = 20;
    int vehicles = 200;
    int trackDays = 3;
    // Every seeded user gets this password; random passwords when empty.
    QString password;
};

struct SeededUser {
    QString name;
    QString password;
    int type;
};

// The plate of a seeded vehicle: 粤A00001 for the first.
QString SeededPlate(int vehicle);

// The check character of a resident identity card number (GB 11643) from its first 17 digits.
QChar IdentityCheckCharacter(QStringView digits);

// Fills a fresh database with a demo fleet around Guangzhou: customers, vehicles with due
// dates spread around now, three terminal models with their command catalogues, users of every
// type with their rights and ranges, the system configuration rows, the current version and the
// track of the last days up to now (SeedTrack). Throws StorageError, or std::runtime_error when
// the database holds users.
QList<SeededUser> SeedFleet(Storage& storage, const SeedOptions& options, const QDateTime& now);
