#pragma once

#include "scratchdatabase.h"
#include "serverprocess.h"

#include <QTemporaryDir>

#include <memory>

class Storage;

// A seeded fleet database on one backend with a running appserver on it. PostgreSQL databases
// are made on the server named by ORVA_TEST_POSTGRES_URL (scripts/test starts one).
class FleetServer {
public:
    enum class Backend { SQLite, PostgreSQL };

    static constexpr const char* Password = "pw'1 密码";

    // Null when the backend is not available here. The arguments come after the usual ones.
    static std::unique_ptr<FleetServer> start(Backend backend, const QStringList& arguments = {});
    // One more appserver on the same database.
    std::unique_ptr<ServerProcess> startInstance() const;
    qint64 processId() const { return m_server->processId(); }
    ~FleetServer();

    quint16 port() const { return m_server->port(); }
    const QString& databaseUrl() const { return m_databaseUrl; }
    // A second connection to the database, for tests that look behind the server's back.
    Storage& storage();

private:
    FleetServer() = default;

    QTemporaryDir m_directory;
    // Dropped after the servers and the connection below have gone.
    std::unique_ptr<ScratchDatabase> m_database;
    QString m_databaseUrl;
    QStringList m_arguments;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<Storage> m_storage;
};
