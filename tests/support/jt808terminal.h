#pragma once

#include "jt808framing.h"
#include "jt808messages.h"

#include <QTcpSocket>

#include <optional>

// A JT/T 808 terminal reduced to its frames: sends messages of its phone number and edition and
// reads what the platform sends, decoded.
class Jt808TestTerminal {
public:
    Jt808TestTerminal(quint16 port, const QString& phone, Jt808Edition edition);

    // The gateway's port as a GPS server's output names it; 0 when it does not.
    static quint16 gatewayPort(const QString& serverOutput);

    // The serial number the message went with.
    quint16 send(quint16 messageId, const QByteArray& body, quint16 packageCount = 0, quint16 packageIndex = 0);
    void sendRaw(const QByteArray& bytes);
    // The first frame of that message id from now on, within the time.
    std::optional<Jt808Frame> waitFor(quint16 messageId, int timeoutMs = 5000);
    // The platform's general response to the message of that serial number.
    std::optional<Jt808GeneralResponse> responseTo(quint16 serial, int timeoutMs = 5000);
    bool waitForClose(int timeoutMs = 5000);

    // Registers with the plate and authenticates with the code it got; the code, empty on failure.
    QString signOn(const QString& plate);
    quint16 answer(const Jt808Frame& frame, quint8 result);

    const QString& phone() const { return m_phone; }
    Jt808Edition edition() const { return m_edition; }

private:
    void read(int waitMs);

    QString m_phone;
    Jt808Edition m_edition;
    quint16 m_serial = 0;
    QTcpSocket m_socket;
    Jt808Framing m_framing;
    QList<Jt808Frame> m_unread;
};
