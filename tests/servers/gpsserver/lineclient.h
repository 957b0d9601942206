#pragma once

#include "linkframing.h"
#include "linkmessages.h"

#include <QStringList>
#include <QTcpSocket>

#include <functional>
#include <optional>

struct ReceivedLine {
    LinkKind kind;
    QStringList fields;
};

// A monitoring seat reduced to its lines: sends log-on, commands and operations, and reads
// what the GPS server sends, decoded into main type, sub type and payload fields.
class LineClient {
public:
    explicit LineClient(quint16 port);

    void send(LinkKind kind, const QString& p1, const QString& p2);
    void sendRaw(const QByteArray& bytes);
    // The first line from now on that matches, within the time.
    std::optional<ReceivedLine> waitFor(const std::function<bool(const ReceivedLine&)>& match, int timeoutMs = 5000);
    bool logOn(const QString& user, const QString& password);
    bool waitForClose(int timeoutMs = 5000);

private:
    void read(int waitMs);

    QTcpSocket m_socket;
    LinkFraming m_framing;
    QList<ReceivedLine> m_unread;
};
