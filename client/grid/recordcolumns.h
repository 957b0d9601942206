#pragma once

#include "datetimetext.h"
#include "recordtablemodel.h"

#include <QDateTime>

// Columns that show one field of the record as it is.
template <typename Record>
RecordColumn<Record> TextColumn(GridColumn head, QString Record::*field)
{
    return RecordColumn<Record>(std::move(head), [field](const Record& row) { return QVariant(row.*field); });
}

template <typename Record>
RecordColumn<Record> NumberColumn(GridColumn head, int Record::*field)
{
    return RecordColumn<Record>(std::move(head), [field](const Record& row) { return QVariant(row.*field); });
}

// Numbers that arrive as text: shown as written, sorted as the number they read as, so that
// "9" comes before "10".
template <typename Record>
RecordColumn<Record> NumberTextColumn(GridColumn head, QString Record::*field)
{
    return RecordColumn<Record>(std::move(head), [field](const Record& row) { return QVariant(row.*field); },
                                [field](const Record& row) { return QVariant((row.*field).toDouble()); });
}

// "yyyy-MM-dd HH:mm:ss"; empty for a time never set.
template <typename Record>
RecordColumn<Record> TimeColumn(GridColumn head, QDateTime Record::*field)
{
    return RecordColumn<Record>(std::move(head), [field](const Record& row) {
        return (row.*field).isValid() ? QVariant(DateTimeText::formatDateTime(row.*field)) : QVariant();
    });
}

// What a time column starts wide enough for.
inline const QString TimeColumnSample = QStringLiteral("2026-12-31 23:59:59");
