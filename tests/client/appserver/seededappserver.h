#pragma once

#include "serverprocess.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// A demo fleet seeded into a fresh SQLite file (every user's password "pw") and an appserver
// serving it with the given options; prepare runs on the database URL between seeding and
// serving.
struct SeededAppServer {
    QTemporaryDir directory;
    QString url;
    std::unique_ptr<ServerProcess> server;

    // Null when seeding or starting failed.
    static std::unique_ptr<SeededAppServer> start(int customers, int vehicles,
                                                  const std::function<void(const QString& url)>& prepare = {},
                                                  const QStringList& options = {});
    quint16 port() const { return server->port(); }
};
