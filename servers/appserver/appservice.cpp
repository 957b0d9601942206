/*
 * Serves the statement API. handle routes each request by its target: single open or execute calls
 * become a catalogue match and run, sign-in statements become a throttled run that hands out a
 * session token, and batch calls go to StatementBatch. Each call carries the session, possibly
 * none, found for its bearer token. Failures surface as JSON error responses, a StatementError
 * with its own status and any other exception as 500. Each request writes one log line naming the
 * statements run rather than their text.
 */
#include "appservice.h"

#include "clock.h"
#include "datetimetext.h"
#include "logonthrottle.h"
#include "rowsjson.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

namespace {

HttpResponse error(int status, const QString& message)
{
    return HttpServer::errorResponse(status, message);
}

QString bearerToken(const HttpRequest& request)
{
    const QByteArray authorization = request.header("Authorization");
    // Only the exact prefix "Bearer " is accepted, so "bearer abc" gives an empty token, while
    // "Bearer  abc " gives "abc" after trimming.
    return authorization.startsWith("Bearer ") ? QString::fromLatin1(authorization.mid(7).trimmed()) : QString();
}

// The statements of a batch for the log: repeats counted, "S3*100,S4*100".
QString batchIds(const QStringList& ids)
{
    constexpr qsizetype MaxGroups = 20;
    QStringList groups;
    // Runs of equal neighbouring ids are folded: S3,S3,S4 gives "S3*2,S4", while S3,S4,S3 stays
    // "S3,S4,S3" since only adjacent repeats count.
    for (qsizetype at = 0; at < ids.size();) {
        qsizetype end = at + 1;
        while (end < ids.size() && ids[end] == ids[at]) {
            ++end;
        }
        // Once 20 groups are written, a 21st run becomes "..." and the rest is dropped, so the log
        // line stays bounded however long the batch.
        if (groups.size() == MaxGroups) {
            groups << QStringLiteral("...");
            break;
        }
        groups << (end - at == 1 ? ids[at] : ids[at] + u'*' + QString::number(end - at));
        at = end;
    }
    // An empty batch logs as "batch:-".
    return QStringLiteral("batch:") + (groups.isEmpty() ? QStringLiteral("-") : groups.join(u','));
}

} // namespace

// The member order in the class matters: m_sessions, m_catalogue and m_batch take references to
// members built before them, starting with the storage moved in here.
AppService::AppService(std::unique_ptr<Storage> storage, SessionLimits sessionLimits, LogOnThrottle& throttle,
                       UserConcurrency& historyRequests, const Clock& clock)
    : m_storage(std::move(storage))
    , m_sessions(*m_storage, clock, sessionLimits)
    , m_catalogue(*m_storage, m_sessions, &historyRequests)
    , m_batch(*m_storage, m_catalogue)
    , m_throttle(throttle)
    , m_clock(clock)
{
}

void AppService::sweepSessions()
{
    m_sessions.sweep();
}

HttpResponse AppService::handle(const HttpRequest& request)
{
    // Provider names may hold only letters, digits and underscore, e.g.
    // /v1/providers/DSP_logon/open captures DSP_logon and open. Because $ anchors the path, a
    // target with a query string does not match and gets 404.
    static const QRegularExpression route(QStringLiteral("^/v1/providers/([A-Za-z0-9_]+)/(open|execute|batch)$"));
    QElapsedTimer elapsed;
    elapsed.start();
    // Stays "-" when the request never reaches a statement, as with a 404 or 405; single and batch
    // overwrite it as they go.
    QString logged = QStringLiteral("-");
    const QRegularExpressionMatch match = route.match(QString::fromLatin1(request.target));
    HttpResponse response = [&]() -> HttpResponse {
        if (!match.hasMatch()) {
            return error(404, QStringLiteral("no such resource"));
        }
        // The route is checked first, so an unknown path gets 404 whatever its method.
        if (request.method != "POST") {
            HttpResponse refused = error(405, QStringLiteral("use POST"));
            refused.headers.append(qMakePair(QByteArray("Allow"), QByteArray("POST")));
            return refused;
        }
        const QStringView action = match.capturedView(2);
        try {
            if (action == u"batch") {
                return batch(match.capturedView(1), request, logged);
            }
            return single(match.capturedView(1), action == u"open" ? StatementMode::Open : StatementMode::Execute, request,
                          logged);
        } catch (const StatementError& refused) {
            return error(refused.status(), refused.message());
        } catch (const std::exception& failed) {
            return error(500, QString::fromLocal8Bit(failed.what()));
        }
    }();
    // One line per request; statements are named by their catalogue id, so that no password
    // or token reaches the log.
    std::printf("%s %s %s %s %d %lldms\n", qPrintable(DateTimeText::formatDateTime(m_clock.now())), request.method.constData(),
                qPrintable(match.hasMatch() ? match.captured(1) : QStringLiteral("-")), qPrintable(logged), response.status,
                static_cast<long long>(elapsed.elapsed()));
    std::fflush(stdout);
    return response;
}

HttpResponse AppService::single(QStringView provider, StatementMode mode, const HttpRequest& request, QString& logged)
{
    QJsonParseError parseError;
    const QJsonDocument body = QJsonDocument::fromJson(request.body, &parseError);
    const QJsonValue sql = body.object().value(QStringLiteral("sql"));
    // A body that is not a JSON object with a string "sql" is refused with 400 before any session
    // lookup.
    if (parseError.error != QJsonParseError::NoError || !body.isObject() || !sql.isString()) {
        return error(400, QStringLiteral("the body must be {\"sql\": \"<statement>\"}"));
    }
    const std::shared_ptr<const ClientSession> session = m_sessions.find(bearerToken(request));
    const StatementCatalogue::Match match = m_catalogue.match(provider, mode, sql.toString(), session.get());
    // Sign-in statements branch off before running, so they pass the throttle and run without the
    // caller's session.
    if (match.signsIn()) {
        return signIn(match, logged);
    }
    const StatementResult result = m_catalogue.run(match, session.get());
    logged = result.statementId;
    HttpResponse ok;
    ok.body = StatementJson(result, mode);
    return ok;
}

HttpResponse AppService::signIn(const StatementCatalogue::Match& match, QString& logged)
{
    const QString userName = match.signInName();
    const LogOnThrottle::Admission admission = m_throttle.admit(userName);
    // The connection of a sign-in that did not succeed waits before its next request is read.
    const int holdMs = int(m_throttle.policy().connectionWaitMs);
    if (!admission.allowed) {
        logged = QStringLiteral("S1-throttled");
        HttpResponse refused = error(429, LogOnThrottle::refusal(admission));
        // Rounds milliseconds up to whole seconds: 1500 gives 2, 1000 gives 1, and 1 gives 1.
        refused.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number((admission.retryAfterMs + 999) / 1000)));
        refused.holdMs = holdMs;
        return refused;
    }
    const StatementResult result = m_catalogue.run(match, nullptr);
    logged = result.statementId;
    HttpResponse ok;
    ok.body = StatementJson(result, StatementMode::Open);
    // A sign-in returning no rows counts as failed: it is reported to the throttle, and the
    // connection waits connectionWaitMs before reading on.
    if (result.rows.rows.isEmpty()) {
        m_throttle.failed(userName);
        ok.holdMs = holdMs;
    } else {
        m_throttle.succeeded(userName);
    }
    // The new session's token goes out in X-Session-Token, which bearerToken reads back when a
    // client sends it as a Bearer authorization.
    if (!result.newToken.isEmpty()) {
        ok.headers.append(qMakePair(QByteArray("X-Session-Token"), result.newToken.toLatin1()));
    }
    return ok;
}

HttpResponse AppService::batch(QStringView provider, const HttpRequest& request, QString& logged)
{
    // Set before running, so that if the batch throws, the log line still says "batch" rather than
    // "-".
    logged = QStringLiteral("batch");
    const StatementBatch::Answer answer = m_batch.run(provider, request.body, m_sessions.find(bearerToken(request)).get());
    logged = batchIds(answer.statementIds);
    HttpResponse ok;
    ok.body = answer.body;
    return ok;
}
