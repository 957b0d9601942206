#pragma once

#include "httpserver.h"

class Clock;
class SessionStore;
class StatementCatalogue;

// The application server's one resource: POST /v1/providers/<provider>/open or /execute with
// {"sql": "<statement>"}, answered with the rows or the count of affected rows. A bearer token
// from a successful sign-in names the session.
class AppService {
public:
    AppService(StatementCatalogue& catalogue, SessionStore& sessions, const Clock& clock);

    HttpResponse handle(const HttpRequest& request);

private:
    StatementCatalogue& m_catalogue;
    SessionStore& m_sessions;
    const Clock& m_clock;
};
