#include "appservice.h"

#include "clock.h"
#include "datetimetext.h"
#include "rowsjson.h"
#include "sessionstore.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

namespace {

HttpResponse error(int status, const QString& message)
{
    return {status, HttpServer::jsonError(message), {}};
}

QString bearerToken(const HttpRequest& request)
{
    const QByteArray authorization = request.header("Authorization");
    return authorization.startsWith("Bearer ") ? QString::fromLatin1(authorization.mid(7).trimmed()) : QString();
}

// The statements of a batch for the log: repeats counted, "S3*100,S4*100".
QString batchIds(const QStringList& ids)
{
    constexpr qsizetype MaxGroups = 20;
    QStringList groups;
    for (qsizetype at = 0; at < ids.size();) {
        qsizetype end = at + 1;
        while (end < ids.size() && ids[end] == ids[at]) {
            ++end;
        }
        if (groups.size() == MaxGroups) {
            groups << QStringLiteral("...");
            break;
        }
        groups << (end - at == 1 ? ids[at] : ids[at] + u'*' + QString::number(end - at));
        at = end;
    }
    return QStringLiteral("batch:") + (groups.isEmpty() ? QStringLiteral("-") : groups.join(u','));
}

} // namespace

AppService::AppService(Storage& storage, StatementCatalogue& catalogue, SessionStore& sessions, const Clock& clock)
    : m_catalogue(catalogue)
    , m_batch(storage, catalogue)
    , m_sessions(sessions)
    , m_clock(clock)
{
}

HttpResponse AppService::handle(const HttpRequest& request)
{
    static const QRegularExpression route(QStringLiteral("^/v1/providers/([A-Za-z0-9_]+)/(open|execute|batch)$"));
    QElapsedTimer elapsed;
    elapsed.start();
    QString logged = QStringLiteral("-");
    const QRegularExpressionMatch match = route.match(QString::fromLatin1(request.target));
    HttpResponse response = [&]() -> HttpResponse {
        if (!match.hasMatch()) {
            return error(404, QStringLiteral("no such resource"));
        }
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
        } catch (const StorageError& failed) {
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
    if (parseError.error != QJsonParseError::NoError || !body.isObject() || !sql.isString()) {
        return error(400, QStringLiteral("the body must be {\"sql\": \"<statement>\"}"));
    }
    const StatementResult result = m_catalogue.run(provider, mode, sql.toString(), m_sessions.find(bearerToken(request)));
    logged = result.statementId;
    HttpResponse ok;
    ok.body = StatementJson(result, mode);
    if (!result.newToken.isEmpty()) {
        ok.headers.append(qMakePair(QByteArray("X-Session-Token"), result.newToken.toLatin1()));
    }
    return ok;
}

HttpResponse AppService::batch(QStringView provider, const HttpRequest& request, QString& logged)
{
    logged = QStringLiteral("batch");
    const StatementBatch::Answer answer = m_batch.run(provider, request.body, m_sessions.find(bearerToken(request)));
    logged = batchIds(answer.statementIds);
    HttpResponse ok;
    ok.body = answer.body;
    return ok;
}
