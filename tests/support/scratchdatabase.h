#pragma once

#include <QString>

#include <memory>

// A PostgreSQL database of its own on the server named by ORVA_TEST_POSTGRES_URL (scripts/test
// starts one), dropped again when the object goes.
class ScratchDatabase {
public:
    // Null when no server is named here.
    static std::unique_ptr<ScratchDatabase> create();
    // Whether this run must test PostgreSQL: a test that finds no server fails instead of skipping.
    static bool requiredByThisRun();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const QString& url() const { return m_url; }

private:
    ScratchDatabase(QString adminUrl, QString name);

    QString m_adminUrl;
    QString m_name;
    QString m_url;
};
