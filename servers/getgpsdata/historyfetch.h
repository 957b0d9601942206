#pragma once

#include "historyquery.h"
#include "historyrecord.h"

#include <QList>

#include <functional>

class AppServerConnection;

struct HistoryResult {
    // What the server returned, before thinning.
    qsizetype fetched = 0;
    QList<HistoryRecord> records;
};

// Fetches what a query asks for, through the application server's catalogue: the vehicle
// first (its answer shows that the server took the session, and it names the plate), then the
// vehicle's records of the span, thinned as the query type says. The server keeps to the
// user's scope: a vehicle outside it has no rows.
class HistoryFetch {
public:
    explicit HistoryFetch(AppServerConnection& server);

    // The query type's name, for the log.
    static QString kindName(HistoryKind kind);

    // connected runs once the first statement is answered. Throws HistoryError.
    HistoryResult run(const HistoryQuery& query, const std::function<void()>& connected);

private:
    AppServerConnection& m_server;
};
