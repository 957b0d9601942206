#pragma once

#include "httpserver.h"
#include "statementbatch.h"

class Clock;
class SessionStore;

// The application server's one resource: POST /v1/providers/<provider>/open or /execute with
// {"sql": "<statement>"}, answered with the rows or the count of affected rows, and /batch with
// several statements. A bearer token from a successful sign-in names the session.
class AppService {
public:
    AppService(Storage& storage, StatementCatalogue& catalogue, SessionStore& sessions, const Clock& clock);

    HttpResponse handle(const HttpRequest& request);

private:
    HttpResponse single(QStringView provider, StatementMode mode, const HttpRequest& request, QString& logged);
    HttpResponse batch(QStringView provider, const HttpRequest& request, QString& logged);

    StatementCatalogue& m_catalogue;
    StatementBatch m_batch;
    SessionStore& m_sessions;
    const Clock& m_clock;
};
