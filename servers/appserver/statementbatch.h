#pragma once

#include "statementcatalogue.h"

#include <QByteArray>

// Several statements in one request, {"statements": [{"mode": "open"|"execute", "sql": ...}]}:
// each is checked against the catalogue as if it came alone, then all run in one transaction,
// so that a refused batch has changed nothing. A sign-in comes alone, never in a batch.
class StatementBatch {
public:
    static constexpr qsizetype MaxStatements = 1000;
    // Answers beyond this are refused rather than held in memory.
    static constexpr qsizetype MaxAnswerBytes = 64 * 1024 * 1024;

    struct Answer {
        // {"results": [...]}, each result as the statement alone would have been answered.
        QByteArray body;
        QStringList statementIds;
    };

    StatementBatch(Storage& storage, StatementCatalogue& catalogue);

    // Throws StatementError: the status of the first statement that failed, its index (from 0)
    // in the message.
    Answer run(QStringView provider, const QByteArray& body, const ClientSession* session);

private:
    struct Statement {
        StatementMode mode;
        QString sql;
    };
    static QList<Statement> parse(const QByteArray& body);

    Storage& m_storage;
    StatementCatalogue& m_catalogue;
};
