#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QStringList>
#include <QTcpSocket>

#include <optional>

// The rows of one statement as the application server answers them.
struct StatementRows {
    QStringList columns;
    QJsonArray rows;

    // -1 when there is no such column.
    qsizetype indexOf(QStringView column) const;
};

// The application server over HTTP, as the client talks to it: one keep-alive connection,
// POST /v1/providers/<provider>/open with {"sql": ...} and the session token as a bearer
// token. Blocking, for a program without windows: each wait ends after timeoutMs without a
// byte, and a statement refused while the user's other history requests run (429) is asked
// again for up to timeoutMs. Throws HistoryError.
class AppServerConnection {
public:
    AppServerConnection(QByteArray sessionToken, int timeoutMs = 30000);

    void connectTo(const QString& host, quint16 port);
    StatementRows open(const QString& provider, const QString& sql);
    void close();

    struct Answer {
        int status = 0;
        QByteArray body;
        // The bytes of head and body.
        qsizetype length = 0;
    };
    // The first answer in the bytes received so far; nullopt until all of it came. Throws when
    // the bytes are no answer of the application server.
    static std::optional<Answer> ReadAnswer(QByteArrayView bytes);
    // The rows of an answer; throws for a refused session or an error status.
    static StatementRows ReadRows(const Answer& answer);

private:
    Answer receive();
    // Reads what came; throws when nothing comes in time or the server closed.
    void readMore();

    QByteArray m_token;
    int m_timeoutMs;
    QTcpSocket m_socket;
    QByteArray m_received;
};
