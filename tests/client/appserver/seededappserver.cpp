/*
 * Seeds a temporary SQLite file by running the appserver program, lets prepare change it, then
 * starts the server on a local port. Returns null when seeding fails or the server reports port 0;
 * the directory goes with the dropped object.
 */
#include "seededappserver.h"

std::unique_ptr<SeededAppServer> SeededAppServer::start(int customers, int vehicles,
                                                        const std::function<void(const QString& url)>& prepare,
                                                        const QStringList& options)
{
    auto fleet = std::make_unique<SeededAppServer>();
    fleet->url = u"sqlite:"_qs + fleet->directory.filePath(u"fleet.db"_qs);
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), fleet->url, {customers, vehicles})) {
        return nullptr;
    }
    if (prepare) {
        prepare(fleet->url);
    }
    // Listening on port 0 lets the system pick the port, which port() reads back.
    fleet->server = std::make_unique<ServerProcess>(QStringLiteral(ORVA_APPSERVER),
                                                     QStringList{u"--db"_qs, fleet->url, u"--listen"_qs, u"127.0.0.1:0"_qs} + options);
    return fleet->server->port() == 0 ? nullptr : std::move(fleet);
}
