#pragma once

#include "storage.h"

#include <QByteArray>

// {"columns": [...], "rows": [[...], ...]} written straight from the rows: text as strings,
// numbers as numbers (a number JSON cannot hold as null), null as null.
QByteArray RowsJson(const ResultSet& rows);
