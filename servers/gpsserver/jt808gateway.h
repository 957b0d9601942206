#pragma once

#include "jt808codes.h"
#include "jt808frame.h"
#include "jt808location.h"
#include "jt808sockets.h"
#include "jt808vocabulary.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <memory>
#include <unordered_map>

class Clock;
class QTimer;
class Storage;
struct CommandPayload;

// A vehicle a terminal may register for: its SIM number without leading zeros and its plate.
struct Jt808Vehicle {
    qint64 id = 0;
    QString phoneKey;
    QString plate;
};

// What the gateway hands on to the rest of the server; every call comes on the gateway's thread.
class Jt808Events {
public:
    virtual ~Jt808Events() = default;
    virtual void terminalOnline(qint64 vehicleId) = 0;
    // Every fix to store, oldest first, and the one of them that seats get as the vehicle's
    // current position, if any is newer than what they have.
    virtual void terminalPositions(qint64 vehicleId, const QList<Jt808Location>& fixes, const Jt808Location* live) = 0;
    virtual void terminalAlarm(qint64 vehicleId, const Jt808Location& at, const Jt808AlarmKind& kind) = 0;
    // The terminal's answer to a seat's command; failed when it refused or never answered.
    virtual void terminalAnswer(quint64 seat, qint64 vehicleId, const QString& scribe, const QString& content, bool failed) = 0;
};

// The JT/T 808 side of the GPS server: terminals connect, register, authenticate and report;
// their reports, alarms and answers go on as the server's own, and the seats' commands come
// back translated.
class Jt808Gateway final : public QObject {
    Q_OBJECT

public:
    struct Options {
        // A connection that has not authenticated within this is closed.
        int authenticationTimeoutMs = 30000;
        // A terminal that sends nothing, not even a heartbeat, for this long is closed.
        int idleTimeoutMs = 180000;
        // A message sent in packages that is not complete within this is dropped.
        int reassemblyTimeoutMs = 30000;
        // A command the terminal has not answered within this has failed.
        int answerTimeoutMs = 30000;
        // Refused messages and bad frames after which the connection is closed.
        int maxFailures = 8;
        // Bytes that belong to no frame after which the connection is closed.
        qsizetype maxDroppedBytes = 4096;
        // The packages of one message, and their bytes together.
        int maxPackages = 64;
        qsizetype maxReassembled = 64 * 1024;
        // Commands sent to one terminal and not answered yet.
        int maxPendingCommands = 16;
        Jt808Sockets::Options sockets;
    };

    enum class Sent { Sent, Unreadable, Offline };

    Jt808Gateway(Storage& storage, const Clock& clock, QList<Jt808Vehicle> vehicles, Jt808Events& events, Options options,
                 QObject* parent = nullptr);
    ~Jt808Gateway() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;

    // Whether the vehicle's terminal ever spoke JT/T 808 here: its commands are the gateway's.
    bool handles(qint64 vehicleId) const;
    // The command to the vehicle's terminal, on behalf of the seat.
    Sent command(quint64 seat, qint64 vehicleId, const CommandPayload& command);
    // A seat has handled the vehicle's alarm: a terminal with an emergency flag up gets it confirmed.
    void alarmHandled(qint64 vehicleId);

private:
    struct Session;
    struct Route;
    using Handle = void (Jt808Gateway::*)(Session&, const Jt808Frame&);

    static const Route* routeOf(quint16 messageId);

    void opened(quint64 connection, const QString& peer);
    void received(quint64 connection, QByteArrayView data);
    void closed(quint64 connection, const QString& why);
    void frame(Session& session, QByteArrayView escaped);
    // The whole message once its last package is in; false while packages are missing.
    bool reassemble(Session& session, Jt808Frame& frame);
    void handle(Session& session, const Jt808Frame& frame);
    void fail(Session& session, const QString& why);
    void close(Session& session, const QString& why);
    void sweep();

    void registration(Session& session, const Jt808Frame& frame);
    void authentication(Session& session, const Jt808Frame& frame);
    void heartbeat(Session& session, const Jt808Frame& frame);
    void deregistration(Session& session, const Jt808Frame& frame);
    void location(Session& session, const Jt808Frame& frame);
    void locationAnswer(Session& session, const Jt808Frame& frame);
    void batch(Session& session, const Jt808Frame& frame);
    void terminalResponse(Session& session, const Jt808Frame& frame);

    // The body as it reads; one that does not is answered as a message error and counted.
    template <typename T>
    std::optional<T> readable(Session& session, const Jt808Frame& frame, Jt808Read<T> read);
    void respond(Session& session, const Jt808Frame& frame, quint8 result);
    bool send(Session& session, quint16 messageId, const QByteArray& body);
    // Stores the fixes and hands on the newest as live, and the alarms raised in them.
    void positions(Session& session, QList<Jt808Location> fixes, bool mayBeLive);
    // The pending command that message answers, taken off the list.
    std::optional<struct Jt808PendingCommand> answered(Session& session, quint16 serial, quint16 messageId);
    Session* sessionOf(qint64 vehicleId);
    void log(const QString& line) const;

    const Clock& m_clock;
    Jt808Events& m_events;
    const Options m_options;
    Jt808Codes m_codes;
    QHash<QString, Jt808Vehicle> m_vehicles;
    Jt808Sockets m_sockets;
    std::unordered_map<quint64, std::unique_ptr<Session>> m_sessions;
    // The authenticated connection of each vehicle.
    QHash<qint64, quint64> m_byVehicle;
    // Vehicles whose terminal spoke JT/T 808 here, and the time of the newest fix each had.
    QHash<qint64, std::optional<qint64>> m_newest;
    // Each frame is decoded into this, whose storage is reused.
    Jt808Frame m_frame;
    QTimer* m_sweep;
};
