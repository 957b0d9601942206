/*
 * Drives the GPS server from the seat side in tests over a blocking local TCP socket. Incoming
 * bytes go through LinkFraming, whose onLine callback splits each line into its kind and
 * GBK-decoded comma fields and queues it in m_unread. waitFor drains that queue and reads more
 * only when the queue runs dry. logOn sends a log-on line and waits for either answer, and
 * waitForClose discards input until the server drops the connection.
 */
#include "lineclient.h"

#include "commatext.h"
#include "gbk.h"
#include "linkencoder.h"
#include "linkfields.h"

#include <QDeadlineTimer>

LineClient::LineClient(quint16 port)
{
    m_framing.onLine = [this](QByteArrayView body) {
        const LinkEnvelope envelope(body);
        m_unread.append({envelope.kind(), SplitCommaText(Gbk::decode(envelope.payload()))});
    };
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // The connect result is not checked. A failed connect shows up later when waitFor returns
    // empty because the socket is not connected.
    m_socket.waitForConnected(5000);
}

void LineClient::send(LinkKind kind, const QString& p1, const QString& p2)
{
    sendRaw(LinkEncoder::DataLine(kind.mainType, kind.subType, p1, p2));
}

void LineClient::sendRaw(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(5000);
}

void LineClient::read(int waitMs)
{
    // Bytes already buffered are taken without waiting. Otherwise this blocks for up to waitMs.
    if (m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(waitMs)) {
        m_framing.append(m_socket.readAll());
    }
}

std::optional<ReceivedLine> LineClient::waitFor(const std::function<bool(const ReceivedLine&)>& match, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (!m_unread.isEmpty()) {
            // Lines that do not match are taken off the queue and lost, so a later waitFor never
            // sees them.
            ReceivedLine line = m_unread.takeFirst();
            if (match(line)) {
                return line;
            }
        }
        if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState) {
            return std::nullopt;
        }
        // Waits in slices of 1 to 50 ms, so the deadline and a dropped connection are checked
        // often.
        read(int(qMin<qint64>(50, qMax<qint64>(1, deadline.remainingTime()))));
    }
}

bool LineClient::logOn(const QString& user, const QString& password)
{
    send(LinkKinds::Logon, user, password + u",test-seat(6-8-6)"_qs);
    const std::optional<ReceivedLine> answer = waitFor([](const ReceivedLine& line) {
        return line.kind == LinkKinds::LogOnAccepted || line.kind == LinkKinds::LogOnRefused;
    });
    return answer && answer->kind == LinkKinds::LogOnAccepted;
}

bool LineClient::waitForClose(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // Reading lets the socket notice the peer's close. The data itself is thrown away.
        m_socket.waitForReadyRead(50);
        m_socket.readAll();
    }
    return m_socket.state() != QAbstractSocket::ConnectedState;
}
