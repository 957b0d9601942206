#include "appservice.h"

#include "clock.h"
#include "datetimetext.h"
#include "rowsjson.h"
#include "sessionstore.h"
#include "statementcatalogue.h"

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

} // namespace

AppService::AppService(StatementCatalogue& catalogue, SessionStore& sessions, const Clock& clock)
    : m_catalogue(catalogue)
    , m_sessions(sessions)
    , m_clock(clock)
{
}

HttpResponse AppService::handle(const HttpRequest& request)
{
    static const QRegularExpression route(QStringLiteral("^/v1/providers/([A-Za-z0-9_]+)/(open|execute)$"));
    QElapsedTimer elapsed;
    elapsed.start();
    QString statementId = QStringLiteral("-");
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
        QJsonParseError parseError;
        const QJsonDocument body = QJsonDocument::fromJson(request.body, &parseError);
        const QJsonValue sql = body.object().value(QStringLiteral("sql"));
        if (parseError.error != QJsonParseError::NoError || !body.isObject() || !sql.isString()) {
            return error(400, QStringLiteral("the body must be {\"sql\": \"<statement>\"}"));
        }
        const StatementMode mode = match.captured(2) == u"open" ? StatementMode::Open : StatementMode::Execute;
        try {
            const StatementResult result =
                m_catalogue.run(match.capturedView(1), mode, sql.toString(), m_sessions.find(bearerToken(request)));
            statementId = result.statementId;
            HttpResponse ok;
            if (mode == StatementMode::Open) {
                ok.body = RowsJson(result.rows);
            } else {
                ok.body = QJsonDocument(QJsonObject{{QStringLiteral("rowsAffected"), result.rowsAffected}})
                              .toJson(QJsonDocument::Compact);
            }
            if (!result.newToken.isEmpty()) {
                ok.headers.append(qMakePair(QByteArray("X-Session-Token"), result.newToken.toLatin1()));
            }
            return ok;
        } catch (const StatementError& refused) {
            return error(refused.status(), refused.message());
        } catch (const StorageError& failed) {
            return error(500, QString::fromLocal8Bit(failed.what()));
        }
    }();
    // One line per request; statements are named by their catalogue id, so that no password
    // or token reaches the log.
    std::printf("%s %s %s %s %d %lldms\n", qPrintable(DateTimeText::formatDateTime(m_clock.now())),
                request.method.constData(), qPrintable(match.hasMatch() ? match.captured(1) : QStringLiteral("-")),
                qPrintable(statementId), response.status, static_cast<long long>(elapsed.elapsed()));
    std::fflush(stdout);
    return response;
}
