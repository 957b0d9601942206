/*
 * Creates a uniquely named PostgreSQL database through the admin URL taken from the environment.
 * Its own URL is derived by swapping the path, and the database is dropped in the destructor.
 */
#include "scratchdatabase.h"

#include "storage.h"

#include <QRandomGenerator>
#include <QUrl>

std::unique_ptr<ScratchDatabase> ScratchDatabase::create()
{
    const QString adminUrl = qEnvironmentVariable("ORVA_TEST_POSTGRES_URL");
    if (adminUrl.isEmpty()) {
        return nullptr;
    }
    // A random 64-bit value in hex gives "fleet_" followed by up to 16 lowercase hex digits, which
    // works as an unquoted identifier.
    const QString name = u"fleet_%1"_qs.arg(QRandomGenerator::global()->generate64(), 0, 16);
    Storage::open(adminUrl)->execute(u"CREATE DATABASE "_qs + name);
    return std::unique_ptr<ScratchDatabase>(new ScratchDatabase(adminUrl, name));
}

bool ScratchDatabase::requiredByThisRun()
{
    return qEnvironmentVariableIntValue("ORVA_TEST_REQUIRE_POSTGRES") == 1;
}

ScratchDatabase::ScratchDatabase(QString adminUrl, QString name)
    : m_adminUrl(std::move(adminUrl))
    , m_name(std::move(name))
{
    QUrl url(m_adminUrl);
    // For example, an admin URL ending in /postgres becomes one ending in /fleet_<hex>, with host
    // and credentials kept.
    url.setPath(u"/"_qs + m_name);
    m_url = url.toString();
}

ScratchDatabase::~ScratchDatabase()
{
    // FORCE ends sessions that are still connected. A StorageError is only logged rather than
    // thrown out of the destructor.
    try {
        Storage::open(m_adminUrl)->execute(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_qs.arg(m_name));
    } catch (const StorageError& error) {
        qWarning("cannot drop the test database: %s", error.what());
    }
}
