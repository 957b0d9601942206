#pragma once

#include "httpserver.h"
#include "sessionstore.h"
#include "statementbatch.h"

class Clock;
class LogOnThrottle;
class UserConcurrency;

// The application server's one resource, served on one worker thread with its own database
// connection: POST /v1/providers/<provider>/open or /execute with {"sql": "<statement>"},
// answered with the rows or the count of affected rows, and /batch with several statements.
// A bearer token from a successful sign-in names the session; the sign-in throttle and the bound
// on each user's history requests are shared by all workers.
class AppService {
public:
    AppService(std::unique_ptr<Storage> storage, SessionLimits sessionLimits, LogOnThrottle& throttle,
               UserConcurrency& historyRequests, const Clock& clock);

    HttpResponse handle(const HttpRequest& request);
    void sweepSessions();

private:
    HttpResponse single(QStringView provider, StatementMode mode, const HttpRequest& request, QString& logged);
    HttpResponse signIn(const StatementCatalogue::Match& match, QString& logged);
    HttpResponse batch(QStringView provider, const HttpRequest& request, QString& logged);

    std::unique_ptr<Storage> m_storage;
    SessionStore m_sessions;
    StatementCatalogue m_catalogue;
    StatementBatch m_batch;
    LogOnThrottle& m_throttle;
    const Clock& m_clock;
};
