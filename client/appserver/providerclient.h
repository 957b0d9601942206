#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include <stdexcept>

// The rows a provider returned, with their column names.
struct ProviderRows {
    QStringList columns;
    QList<QVariantList> rows;

    qsizetype indexOf(QStringView column) const;
    bool hasColumn(QStringView column) const { return indexOf(column) >= 0; }
    // Null when the row or the column is not there.
    QVariant value(qsizetype row, QStringView column) const;
};

// A failed connection or statement; the text is what the operation writes to the run log.
class ProviderError : public std::runtime_error {
public:
    explicit ProviderError(const QString& message);
    QString message() const { return QString::fromStdString(what()); }
};

// The application server as the data module sees it: a connection opened for one operation,
// statements run through named providers, the connection closed again.
class ProviderClient {
public:
    static constexpr qsizetype MaxBatch = 200;

    virtual ~ProviderClient() = default;

    // Does nothing when connected already; throws ProviderError.
    virtual void ConnectServer(const QString& host, quint16 port) = 0;
    // Never fails.
    virtual void DisconnectServer() = 0;
    virtual bool Connected() const = 0;
    // Throw ProviderError; a connection is needed.
    virtual ProviderRows open(const QString& provider, const QString& sql) = 0;
    virtual qint64 execute(const QString& provider, const QString& sql) = 0;
    // The rows of each of at most MaxBatch statements in order, in one round trip; fails as a
    // whole when one statement fails.
    virtual QList<ProviderRows> openBatch(const QString& provider, const QStringList& sqls) = 0;
    // The rows each of at most MaxBatch statements changed, in one round trip and one
    // transaction where the client can send them so (then, when one fails, none has changed
    // anything); this default runs them one at a time.
    virtual QList<qint64> executeBatch(const QString& provider, const QStringList& sqls);
    // Runs each batch as openBatch does and hands its rows to take, in order; a client may send
    // a batch before the answer to the one before has been read. Throws ProviderError for the
    // first batch that fails, once the ones before it were taken.
    virtual void openBatches(const QString& provider, const QList<QStringList>& batches,
                             const std::function<void(const QList<ProviderRows>&)>& take);
    // The sign-in statement that opens a new session when the server has ended the current
    // one; the refused statement is then repeated once.
    virtual void RenewSessionWith(const QString& provider, const QString& sql) = 0;
};
