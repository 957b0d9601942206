/*
 * Makes a test fleet. The database is either an SQLite file in the object's own temporary folder
 * or a ScratchDatabase, and the appserver binary seeds it. Then an appserver starts on it with
 * fixed limits plus any extra arguments. startInstance starts more servers with the same
 * arguments. storage opens a second connection to the database on first use.
 */
#include "fleetserver.h"

#include "storage.h"


std::unique_ptr<FleetServer> FleetServer::start(Backend backend, const QStringList& arguments)
{
    std::unique_ptr<FleetServer> fleet(new FleetServer);
    if (backend == Backend::SQLite) {
        fleet->m_databaseUrl = u"sqlite:"_qs + fleet->m_directory.filePath(u"fleet.db"_qs);
    } else {
        fleet->m_database = ScratchDatabase::create();
        if (!fleet->m_database) {
            // Gives null when no scratch database can be made.
            return nullptr;
        }
        fleet->m_databaseUrl = fleet->m_database->url();
    }
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), fleet->m_databaseUrl, {4, 12, 2, QString::fromUtf8(Password)})) {
        return nullptr;
    }
    fleet->m_arguments = QStringList{u"--db"_qs, fleet->m_databaseUrl, u"--listen"_qs, u"127.0.0.1:0"_qs, u"--max-connections"_qs,
                                     u"8"_qs, u"--max-pending"_qs, u"8"_qs, u"--request-timeout"_qs, u"1000"_qs}
        + arguments;
    fleet->m_server = fleet->startInstance();
    // A port of 0 means the server did not come up, so null is returned.
    return fleet->m_server->port() == 0 ? nullptr : std::move(fleet);
}

std::unique_ptr<ServerProcess> FleetServer::startInstance() const
{
    return std::make_unique<ServerProcess>(QStringLiteral(ORVA_APPSERVER), m_arguments);
}

FleetServer::~FleetServer() = default;

Storage& FleetServer::storage()
{
    // Opened only on first use and then reused.
    if (!m_storage) {
        m_storage = Storage::open(m_databaseUrl);
    }
    return *m_storage;
}
