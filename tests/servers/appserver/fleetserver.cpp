#include "fleetserver.h"

#include "storage.h"

#include <QRandomGenerator>
#include <QUrl>

std::unique_ptr<FleetServer> FleetServer::start(Backend backend, const QStringList& arguments)
{
    std::unique_ptr<FleetServer> fleet(new FleetServer);
    if (backend == Backend::SQLite) {
        fleet->m_databaseUrl = u"sqlite:"_qs + fleet->m_directory.filePath(u"fleet.db"_qs);
    } else {
        fleet->m_adminUrl = qEnvironmentVariable("ORVA_TEST_POSTGRES_URL");
        if (fleet->m_adminUrl.isEmpty()) {
            return nullptr;
        }
        fleet->m_databaseName = u"fleet_%1"_qs.arg(QRandomGenerator::global()->generate64(), 0, 16);
        Storage::open(fleet->m_adminUrl)->execute(u"CREATE DATABASE "_qs + fleet->m_databaseName);
        QUrl url(fleet->m_adminUrl);
        url.setPath(u"/"_qs + fleet->m_databaseName);
        fleet->m_databaseUrl = url.toString();
    }
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), fleet->m_databaseUrl, {4, 12, 2, QString::fromUtf8(Password)})) {
        return nullptr;
    }
    fleet->m_arguments = QStringList{u"--db"_qs, fleet->m_databaseUrl, u"--listen"_qs, u"127.0.0.1:0"_qs, u"--max-connections"_qs,
                                     u"8"_qs, u"--max-pending"_qs, u"8"_qs, u"--request-timeout"_qs, u"1000"_qs}
        + arguments;
    fleet->m_server = fleet->startInstance();
    return fleet->m_server->port() == 0 ? nullptr : std::move(fleet);
}

std::unique_ptr<ServerProcess> FleetServer::startInstance() const
{
    return std::make_unique<ServerProcess>(QStringLiteral(ORVA_APPSERVER), m_arguments);
}

FleetServer::~FleetServer()
{
    m_storage.reset();
    m_server.reset();
    if (!m_databaseName.isEmpty()) {
        try {
            Storage::open(m_adminUrl)->execute(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_qs.arg(m_databaseName));
        } catch (const StorageError& error) {
            qWarning("cannot drop the test database: %s", error.what());
        }
    }
}

Storage& FleetServer::storage()
{
    if (!m_storage) {
        m_storage = Storage::open(m_databaseUrl);
    }
    return *m_storage;
}
