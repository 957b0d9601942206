#pragma once

#include "historyrequest.h"
#include "historyrecord.h"

#include <QList>

#include <functional>

class AppServerConnection;

struct HistoryCounts {
    // What the server returned, before thinning.
    qsizetype fetched = 0;
    qsizetype kept = 0;
};

// Fetches what a query asks for, through the application server's catalogue: the vehicle
// first (its answer shows that the server took the session, and it names the plate), then the
// vehicle's records of the span a page at a time, each page after the last record of the one
// before, thinned as the query type says. A span of any length takes the memory of a page. The
// server keeps to the user's scope: a vehicle outside it has no rows.
class HistoryFetch {
public:
    explicit HistoryFetch(AppServerConnection& server);

    // The query type's name, for the log.
    static QString kindName(HistoryKind kind);

    // No more than the application server serves in one page.
    static constexpr int PageRows = 5000;

    using Page = std::function<void(const QList<HistoryRecord>& kept, int percent)>;

    // connected runs once the first statement is answered; page for each page fetched, with
    // the records it keeps and how far through the span the pages have come (0..100, 100 for the
    // last). Throws HistoryError.
    HistoryCounts run(const HistoryRequest& query, const std::function<void()>& connected, const Page& page);

private:
    AppServerConnection& m_server;
};
