/*
 * Gives the row lookup helpers, the error type, and fallback batch methods that run statements one
 * by one through the virtual openBatch and execute.
 */
#include "providerclient.h"

qsizetype ProviderRows::indexOf(QStringView column) const
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Names match without regard to case; with duplicate names the first one wins.
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QVariant ProviderRows::value(qsizetype row, QStringView column) const
{
    const qsizetype index = indexOf(column);
    // A row shorter than the column list also gives null, through QList::value.
    return index < 0 || row < 0 || row >= rows.size() ? QVariant() : rows[row].value(index);
}

ProviderError::ProviderError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

void ProviderClient::openBatches(const QString& provider, const QList<QStringList>& batches,
                                 const std::function<void(const QList<ProviderRows>&)>& take)
{
    for (const QStringList& batch : batches) {
        take(openBatch(provider, batch));
    }
}

QList<qint64> ProviderClient::executeBatch(const QString& provider, const QStringList& sqls)
{
    QList<qint64> counts;
    for (const QString& sql : sqls) {
        // An exception from execute ends the loop; the statements before it have already run.
        counts.append(execute(provider, sql));
    }
    return counts;
}
