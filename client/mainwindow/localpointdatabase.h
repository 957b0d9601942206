#pragma once

#include <QString>

// The user's own map points: "data/UsrCustomPoint_680.db" (SQLite) in the program directory,
// created with its custompoint table when missing, open for the whole run under one connection.
class LocalPointDatabase {
public:
    static inline const QString ConnectionName = QStringLiteral("UsrCustomPoint");

    explicit LocalPointDatabase(QString programDirectory);
    ~LocalPointDatabase();
    LocalPointDatabase(const LocalPointDatabase&) = delete;
    LocalPointDatabase& operator=(const LocalPointDatabase&) = delete;

    QString path() const;
    // False when the file cannot be created or opened.
    bool Open();

private:
    QString m_programDirectory;
};
