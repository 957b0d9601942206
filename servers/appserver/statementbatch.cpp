/*
 * Parses a batch body into statements, matches each against the catalogue before any of them runs,
 * then runs them in order and joins their JSON answers into one body. parse refuses malformed
 * bodies and batches over MaxStatements. run matches every statement first, so a refused statement
 * or a sign-in throws before anything has run. Execution goes through a storage transaction only
 * when some statement executes. A failure while running, or an answer grown past MaxAnswerBytes,
 * throws with the failing statement's index.
 */
#include "statementbatch.h"

#include "rowsjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int Refused = 400;

// Keeps the status and puts the statement's position in front of the message; index 2 gives
// "statement 2: …".
StatementError indexed(qsizetype index, const StatementError& error)
{
    return StatementError(error.status(), QStringLiteral("statement %1: %2").arg(index).arg(error.message()));
}

} // namespace

StatementBatch::StatementBatch(Storage& storage, StatementCatalogue& catalogue)
    : m_storage(storage)
    , m_catalogue(catalogue)
{
}

QList<StatementBatch::Statement> StatementBatch::parse(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Read before the checks: when the body is not an object, this value is not an array, so the
    // one check below covers all three cases.
    const QJsonValue statements = document.object().value(QStringLiteral("statements"));
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !statements.isArray()) {
        throw StatementError(Refused,
                             QStringLiteral("the body must be {\"statements\": [{\"mode\": \"open\"|\"execute\", "
                                            "\"sql\": \"<statement>\"}, ...]}"));
    }
    const QJsonArray items = statements.toArray();
    if (items.size() > MaxStatements) {
        throw StatementError(Refused,
                             QStringLiteral("a batch holds at most %1 statements, not %2").arg(MaxStatements).arg(items.size()));
    }
    QList<Statement> parsed;
    parsed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // An item that is not an object becomes an empty object, whose missing mode is refused
        // here like a wrong one.
        const QJsonObject item = items[i].toObject();
        const QString mode = item.value(QStringLiteral("mode")).toString();
        const QJsonValue sql = item.value(QStringLiteral("sql"));
        if ((mode != u"open" && mode != u"execute") || !sql.isString()) {
            throw indexed(
                i, StatementError(Refused, QStringLiteral("must be {\"mode\": \"open\"|\"execute\", \"sql\": \"<statement>\"}")));
        }
        parsed.append({mode == u"open" ? StatementMode::Open : StatementMode::Execute, sql.toString()});
    }
    return parsed;
}

StatementBatch::Answer StatementBatch::run(QStringView provider, const QByteArray& body, const ClientSession* session)
{
    const QList<Statement> statements = parse(body);
    QList<StatementCatalogue::Match> matches;
    matches.reserve(statements.size());
    bool writes = false;
    // Every statement is matched before any runs, so a refusal at any index leaves storage as it
    // was.
    for (qsizetype i = 0; i < statements.size(); ++i) {
        try {
            matches.append(m_catalogue.match(provider, statements[i].mode, statements[i].sql, session));
        } catch (const StatementError& refused) {
            throw indexed(i, refused);
        }
        if (matches.last().signsIn()) {
            throw indexed(i, StatementError(Refused, QStringLiteral("a sign-in comes alone, not in a batch")));
        }
        writes = writes || statements[i].mode == StatementMode::Execute;
    }
    // The body is joined by hand: each result is already JSON bytes from StatementJson, separated
    // by commas.
    auto runAll = [&] {
        Answer answer;
        answer.body = "{\"results\":[";
        for (qsizetype i = 0; i < matches.size(); ++i) {
            StatementResult result;
            try {
                result = m_catalogue.run(matches[i], session);
            } catch (const StatementError& failed) {
                throw indexed(i, failed);
            }
            answer.body += (i > 0 ? "," : "") + StatementJson(result, statements[i].mode);
            answer.statementIds.append(result.statementId);
            // Checked after each result is appended, so one large result can carry the body past
            // the limit before the batch is refused.
            if (answer.body.size() > MaxAnswerBytes) {
                throw indexed(i,
                              StatementError(Refused,
                                             QStringLiteral("the answers pass %1 MiB; send fewer statements at once")
                                                 .arg(MaxAnswerBytes / (1024 * 1024))));
            }
        }
        answer.body += "]}";
        return answer;
    };
    // Reads alone change nothing that would need undoing.
    return writes ? m_storage.inTransaction(runAll) : runAll();
}
