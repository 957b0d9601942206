#pragma once

#include "carinfo.h"
#include "consumerinfo.h"
#include "providerclient.h"
#include "textpool.h"

#include <memory>
#include <vector>

// Vehicle records from the rows of Mobile_Info as the server sends them: texts trimmed, "无"
// read as empty, null columns leaving the defaults, optional columns that are missing skipped.
// The columns are looked up once for all rows. Texts that repeat from vehicle to vehicle are
// shared through the pool, which is meant to outlive the reader across one whole load.
class VehicleRowReader {
public:
    // Reads rows with these columns; results of many statements with the same columns share it.
    VehicleRowReader(const QStringList& columns, TextPool& pool);

    // A pool with a kind for every text the reader shares.
    static TextPool textPool();

    // Throws ProviderError naming a missing column that is not optional.
    std::unique_ptr<TCarInfo> read(const QVariantList& values) const;
    const QStringList& columns() const { return m_columnNames; }

private:
    struct Column {
        qsizetype index;
        // An empty or "无" text keeps the record's default.
        bool keepsDefault;
    };

    QStringList m_columnNames;
    TextPool& m_pool;
    std::vector<Column> m_columns;
    qsizetype m_fixingTime = -1;
    qsizetype m_serviceTime = -1;
    // The first required column that is not there.
    QString m_missing;
};

// A customer record from a row of Consumer_Info; null columns are skipped.
std::unique_ptr<TConsumerInfo> CustomerFromRow(const ProviderRows& rows, qsizetype row);

// The display form of a date-time column, which reads back with ParseFlagDate.
QString DateTimeColumnText(const QVariant& value);
