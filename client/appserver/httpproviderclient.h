#pragma once

#include "providerclient.h"

#include <QByteArray>
#include <QJsonObject>

#include <functional>
#include <memory>

class PumpWait;
class QTcpSocket;

// The application server over HTTP: POST /v1/providers/<provider>/open or /execute with
// {"sql": ...} (or /batch with {"statements": [...]}), one keep-alive connection per operation. Waits go through the given wait and
// end after timeoutMs, so that a dead server fails an operation instead of hanging the window.
// The session token of a successful sign-in is sent with every later statement; a statement
// refused for an ended session signs in again and is repeated once.
class HttpProviderClient final : public ProviderClient {
public:
    explicit HttpProviderClient(PumpWait& wait, int timeoutMs = 10000);
    ~HttpProviderClient() override;

    void ConnectServer(const QString& host, quint16 port) override;
    // The session of the signed-in user, for programs that read the server on its behalf.
    QString sessionToken() const { return QString::fromLatin1(m_token); }
    void DisconnectServer() override;
    bool Connected() const override;
    ProviderRows open(const QString& provider, const QString& sql) override;
    qint64 execute(const QString& provider, const QString& sql) override;
    QList<ProviderRows> openBatch(const QString& provider, const QStringList& sqls) override;
    QList<qint64> executeBatch(const QString& provider, const QStringList& sqls) override;
    // The next batch goes out before the answer to the one before is read, so that the server
    // works on it while this side reads.
    void openBatches(const QString& provider, const QList<QStringList>& batches,
                     const std::function<void(const QList<ProviderRows>&)>& take) override;
    void RenewSessionWith(const QString& provider, const QString& sql) override;

private:
    struct Answer {
        int status = 0;
        QJsonObject body;
    };

    QJsonObject post(const QString& provider, const QByteArray& mode, const QJsonObject& body);
    Answer exchange(const QString& provider, const QByteArray& mode, const QJsonObject& body);
    void send(const QString& provider, const QByteArray& mode, const QJsonObject& body);
    // The next answer on the connection; throws ProviderError and disconnects when none comes.
    Answer receive();
    // Lets events run until the condition holds; false when the time ran out or the
    // connection closed first.
    bool waitFor(const std::function<bool()>& condition);

    PumpWait& m_wait;
    int m_timeoutMs;
    QString m_renewProvider;
    QString m_renewSql;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
    QByteArray m_token;
};
