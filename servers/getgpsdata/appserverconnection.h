#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QStringList>
#include <QTcpSocket>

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
// byte. Throws HistoryError.
class AppServerConnection {
public:
    AppServerConnection(QByteArray sessionToken, int timeoutMs = 30000);

    void connectTo(const QString& host, quint16 port);
    StatementRows open(const QString& provider, const QString& sql);
    void close();

private:
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    Answer receive();
    // Reads what came; throws when nothing comes in time or the server closed.
    void readMore();

    QByteArray m_token;
    int m_timeoutMs;
    QTcpSocket m_socket;
    QByteArray m_received;
};
