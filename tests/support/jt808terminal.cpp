/*
 * Plays a JT/T 808 terminal over a local TCP socket in blocking style. Each outgoing message gets
 * a header with the terminal's phone, its edition and a rising serial, and is then encoded.
 * Incoming bytes go through m_framing, whose onFrame callback decodes each frame into m_unread.
 * waitFor and responseTo take frames from that queue, so frames of other ids stay there for later
 * calls. signOn chains registration and authentication on top of these.
 */
#include "jt808terminal.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

Jt808TestTerminal::Jt808TestTerminal(quint16 port, const QString& phone, Jt808Edition edition)
    : m_phone(phone)
    , m_edition(edition)
{
    // Frames that fail to decode are dropped without notice.
    m_framing.onFrame = [this](QByteArrayView escaped) {
        Jt808Read<Jt808Frame> frame = DecodeJt808Frame(escaped);
        if (frame.ok()) {
            m_unread.append(std::move(frame.value));
        }
    };
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    m_socket.waitForConnected(5000);
}

quint16 Jt808TestTerminal::gatewayPort(const QString& serverOutput)
{
    // Without a match the capture is empty, which converts to 0.
    return quint16(QRegularExpression(u"JT/T 808 gateway on [0-9.]+:(\\d+)"_qs).match(serverOutput).captured(1).toUInt());
}

quint16 Jt808TestTerminal::send(quint16 messageId, const QByteArray& body, quint16 packageCount, quint16 packageIndex)
{
    Jt808Header header;
    header.messageId = messageId;
    header.edition = m_edition;
    header.phone = m_phone;
    // The serial is a quint16, so after 65535 it wraps to 0.
    header.serial = m_serial++;
    header.packageCount = packageCount;
    header.packageIndex = packageIndex;
    sendRaw(EncodeJt808Frame(header, body));
    return header.serial;
}

void Jt808TestTerminal::sendRaw(const QByteArray& bytes)
{
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(5000);
    }
}

void Jt808TestTerminal::read(int waitMs)
{
    // Bytes the socket already holds are taken without waiting.
    if (m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(waitMs)) {
        m_framing.append(m_socket.readAll());
    }
}

std::optional<Jt808Frame> Jt808TestTerminal::waitFor(quint16 messageId, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (qsizetype i = 0; i < m_unread.size(); ++i) {
            if (m_unread[i].header.messageId == messageId) {
                // Removes only the first frame of that id; frames of other ids stay queued.
                return m_unread.takeAt(i);
            }
        }
        if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState) {
            return std::nullopt;
        }
        // Reads in slices of at most 50 ms, and at least 1 ms, so the deadline and the connection
        // state are checked often.
        read(int(qMin<qint64>(50, qMax<qint64>(1, deadline.remainingTime()))));
    }
}

std::optional<Jt808GeneralResponse> Jt808TestTerminal::responseTo(quint16 serial, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Each platform response taken here is consumed, and those for other serials are discarded.
    while (const std::optional<Jt808Frame> frame = waitFor(Jt808Id::PlatformResponse, int(qMax<qint64>(1, deadline.remainingTime())))) {
        const Jt808Read<Jt808GeneralResponse> response = ReadJt808GeneralResponse(frame->body);
        if (response.ok() && response.value.serial == serial) {
            return response.value;
        }
    }
    return std::nullopt;
}

bool Jt808TestTerminal::waitForClose(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        m_socket.waitForReadyRead(50);
        m_socket.readAll();
    }
    return m_socket.state() != QAbstractSocket::ConnectedState;
}

QString Jt808TestTerminal::signOn(const QString& plate)
{
    // The registration fields are fixed, and only the plate varies.
    const Jt808Registration registration{44, 100, QStringLiteral("TEST"), QStringLiteral("JT808-V2"), QStringLiteral("T1"), 1, plate};
    send(Jt808Id::Registration, Jt808RegistrationBody(registration, m_edition));
    const std::optional<Jt808Frame> registered = waitFor(Jt808Id::RegistrationResponse);
    if (!registered) {
        return {};
    }
    const Jt808Read<Jt808RegistrationResponse> response = ReadJt808RegistrationResponse(registered->body);
    if (!response.ok() || response.value.result != Jt808Registered::Success) {
        return {};
    }
    const QString code = response.value.authenticationCode;
    const quint16 serial = send(Jt808Id::Authentication, Jt808AuthenticationBody({code, u"860000000000001"_qs, u"1.0"_qs}, m_edition));
    // The platform acknowledges authentication with a general response, matched by the serial the
    // authentication message went with.
    const std::optional<Jt808GeneralResponse> authenticated = responseTo(serial);
    return authenticated && authenticated->result == Jt808Result::Success ? code : QString();
}

quint16 Jt808TestTerminal::answer(const Jt808Frame& frame, quint8 result)
{
    // Echoes the platform message's serial and id so the platform can match the answer to it.
    return send(Jt808Id::TerminalResponse, Jt808GeneralResponseBody({frame.header.serial, frame.header.messageId, result}));
}
