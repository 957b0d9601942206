#pragma once

#include "statementcatalogue.h"
#include "storage.h"

#include <QByteArray>

// {"columns": [...], "rows": [[...], ...]} written straight from the rows: text as strings,
// numbers as numbers (a number JSON cannot hold as null), null as null.
QByteArray RowsJson(const ResultSet& rows);

// The answer to one statement: its rows when opened, {"rowsAffected": n} when executed.
QByteArray StatementJson(const StatementResult& result, StatementMode mode);
