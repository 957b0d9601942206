#include "base64.h"
#include "clock.h"
#include "fleetsimulator.h"
#include "gpsserver.h"
#include "linkencoder.h"
#include "linkfields.h"
#include "linkframing.h"
#include "seed.h"
#include "storage.h"
#include "trackwriter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

// The kinds a seat sends; any other pair is picked now and then as well.
const LinkKind SeatKinds[] = {
    LinkKinds::Heartbeat,     LinkKinds::TerminalCommand,  LinkKinds::AlarmHandling, LinkKinds::AlarmCompletion,
    LinkKinds::OwnerMessage,  LinkKinds::Privacy,          LinkKinds::Sms,           LinkKinds::AlarmAcknowledge,
    LinkKinds::StatementOrNote, LinkKinds::DataReload,
};

const QString Password = QStringLiteral("pw");

// A GPS server on a seeded fleet in this process, and one logged-on seat of it.
class Harness {
public:
    Harness()
        : m_url(QStringLiteral("sqlite:") + m_directory.filePath(QStringLiteral("fleet.db")))
        , m_storage(Storage::open(m_url))
    {
        m_storage->createSchema();
        SeedFleet(*m_storage, {2, 4, 0, Password}, m_clock.now());
        m_fleet = std::make_unique<FleetSimulator>(LoadSimVehicles(*m_storage, 0), FleetSimulator::Options{}, m_clock.now());
        GpsServer::Options options;
        options.garbageLimit = INT_MAX;
        options.maxLinesPerSecond = INT_MAX;
        options.commandDelayMs = 0;
        options.answerDelayMs = 0;
        m_writer = std::make_unique<TrackWriter>(m_url, TrackWriter::Options{}, [](const QString&) {});
        m_server = std::make_unique<GpsServer>(*m_storage, *m_writer, m_clock, *m_fleet, options);
        if (!m_server->listen(QHostAddress::LocalHost, 0)) {
            std::abort();
        }
    }

    // Sends the lines, then a heartbeat; everything before it has been handled once its reply
    // comes, unless the server dropped the seat.
    void send(const QByteArray& lines)
    {
        if (!loggedOn()) {
            std::abort();
        }
        m_seat->write(lines + LinkEncoder::Line(LinkKinds::Heartbeat, QStringLiteral("1,0")));
        if (!waitFor(LinkKinds::HeartbeatReply) && m_seat->state() == QAbstractSocket::ConnectedState) {
            std::abort();
        }
    }

private:
    bool loggedOn()
    {
        if (m_seat && m_seat->state() == QAbstractSocket::ConnectedState) {
            return true;
        }
        m_seat = std::make_unique<QTcpSocket>();
        m_framing = std::make_unique<LinkFraming>();
        m_framing->onLine = [this](QByteArrayView body) {
            const LinkEnvelope envelope(body);
            m_heard.append(envelope.isValid() ? envelope.kind() : LinkKind{-1, -1});
        };
        QObject::connect(m_seat.get(), &QTcpSocket::readyRead, [this] { m_framing->append(m_seat->readAll()); });
        m_seat->connectToHost(QHostAddress::LocalHost, m_server->port());
        m_seat->write(LinkEncoder::LogonLine(QStringLiteral("admin"), Password, QStringLiteral("fuzz"), QStringLiteral("6-8-6")));
        return waitFor(LinkKinds::LogOnAccepted);
    }

    bool waitFor(LinkKind kind)
    {
        const QDeadlineTimer deadline(5000);
        while (!m_heard.contains(kind)) {
            if (deadline.hasExpired() || m_seat->state() == QAbstractSocket::UnconnectedState) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        m_heard.clear();
        return true;
    }

    QTemporaryDir m_directory;
    QString m_url;
    SystemClock m_clock;
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<TrackWriter> m_writer;
    std::unique_ptr<FleetSimulator> m_fleet;
    std::unique_ptr<GpsServer> m_server;
    std::unique_ptr<QTcpSocket> m_seat;
    std::unique_ptr<LinkFraming> m_framing;
    QList<LinkKind> m_heard;
};

} // namespace

// The input is a run of lines, each led by three bytes: the kind (an index into the seat's
// kinds, or with the high bit a main type and the next byte a sub type) and the payload's
// length; the payload's bytes travel in Base64 as a seat sends them. Log-ons are left out: the
// seat stays logged on, so that every line reaches its handler.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_gpsline";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static Harness harness;

    QByteArray lines;
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t head = data[at];
        const LinkKind kind = head & 0x80 ? LinkKind{head & 0x7f, data[at + 1]} : SeatKinds[head % std::size(SeatKinds)];
        const size_t length = qMin<size_t>(data[at + 2] * (head & 0x40 ? 64 : 1), size - at - 3);
        const QByteArray payload(reinterpret_cast<const char*>(data + at + 3), qsizetype(length));
        at += 3 + length;
        if (kind == LinkKinds::Logon) {
            continue;
        }
        lines += LinkStartMarker.toByteArray() + ',' + QByteArray::number(kind.mainType) + ',' + QByteArray::number(kind.subType)
            + ',' + Base64::encode(payload) + ',' + LinkEndMarker.toByteArray();
    }
    harness.send(lines);
    return 0;
}
