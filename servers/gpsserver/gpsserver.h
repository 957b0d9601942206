#pragma once

#include "commandpayload.h"
#include "fleetsimulator.h"
#include "jt808gateway.h"
#include "linkmessages.h"
#include "logonthrottle.h"
#include "operationrelay.h"
#include "passwordchecks.h"
#include "positionline.h"
#include "sessionstore.h"
#include "statementcatalogue.h"
#include "writebatch.h"

#include <QHostAddress>
#include <QObject>

#include <memory>
#include <vector>

class Clock;
class CommaFields;
class Jt808FleetTerminals;
class QTcpServer;
class Storage;
class TrackWriter;

// The GPS communication server: speaks the line protocol with any number of monitoring clients,
// checks their log-on against the fleet database, sends each the reports and alarms of the
// vehicles in its user's range, answers terminal commands for the simulated terminals and
// passes operators' actions on to the other seats of a vehicle.
class GpsServer final : public QObject, private Jt808Events {
    Q_OBJECT

public:
    struct Options {
        // Logged-on seats served at once.
        int maxClients = 256;
        // Connections not logged on yet, counted apart from the seats; beyond, the oldest of them
        // that is not having its password checked is closed.
        int maxPending = 64;
        // A connection that has not logged on within this is closed.
        int logOnTimeoutMs = 10000;
        PasswordChecks::Options passwordChecks;
        LogOnThrottle::Policy logOnThrottle;
        // Bytes handed to a seat's connection and not yet sent beyond which further lines wait in
        // the seat's outbox, where positions coalesce; the system's send buffer of the connection
        // is held to this size too, so that it does not hide a seat that is behind.
        qsizetype seatBacklog = 1024 * 1024;
        // A client that lets more than this of other lines than positions wait in its outbox is
        // not reading: it is dropped.
        qsizetype maxSendQueue = 8 * 1024 * 1024;
        // Lines that mean nothing a client may send before it is dropped.
        int garbageLimit = 16;
        // Milliseconds between a command's "forwarded" and "sent" results.
        int commandDelayMs = 200;
        // Milliseconds between a command's "sent" result and the terminal's answer.
        int answerDelayMs = 500;
        // A client sending more lines than this within a second floods: it is dropped.
        int maxLinesPerSecond = 5000;
        // No real note, statement or command comes near this; a larger one is refused before it
        // is stored or relayed to every seat.
        qsizetype maxPayloadBytes = 16 * 1024;
    };

    // The storage serves log-ons and statements; the writer takes every record to be stored.
    GpsServer(Storage& storage, TrackWriter& writer, const Clock& clock, FleetSimulator& fleet, Options options,
              QObject* parent = nullptr);
    ~GpsServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    // Passes operators' actions to and from the seats of the other GPS servers on the PostgreSQL
    // database at the url. Throws StorageError.
    void relayThrough(const QString& databaseUrl);
    quint16 port() const;
    // Serves JT/T 808 terminals on the address besides the seats.
    bool listenJt808(const QHostAddress& address, quint16 port, const Jt808Gateway::Options& options);
    quint16 jt808Port() const;
    // The first vehicles of a JT/T 808 model report as terminals of their own, over the gateway
    // that listenJt808 opened.
    void simulateJt808(int vehicles);

    // Sends and stores the reports due by now and the alarms raised since the last step; while
    // the writer is full the fleet waits, its reports due at the next step.
    void step(double elapsedSeconds);

private:
    struct Client;
    // A line from a client: its payload as sent and split into fields.
    struct Request {
        QByteArrayView payload;
        const CommaFields& fields;
    };
    using Handle = void (GpsServer::*)(Client&, const Request&);
    struct Route;

    // The handling of a kind a client sends, or null for a kind the server does not take.
    static const Route* routeOf(LinkKind kind);

    void accept();
    void receive(Client& client);
    // Makes room for one more connection that has not logged on; false when there is none.
    bool roomForPending();
    // Holds the client's lines back while its log-on is checked or it waits after a refusal.
    void dispatch(Client& client, QByteArrayView body);
    void handle(Client& client, QByteArrayView body);
    static bool isHeld(const Client& client);
    // Handles the lines held back, then reads on.
    void resume(Client& client);
    void logOn(Client& client, const Request& request);
    void checked(quint64 clientId, const QString& name, const ResultSet& user, bool matches);
    // The connection's next log-on is looked at only after the connection wait.
    void refuseLogOn(Client& client, const QString& reason);
    void heartbeat(Client& client, const Request& request);
    void command(Client& client, const Request& request);
    void jt808Command(Client& client, const SimVehicle& vehicle, const CommandPayload& command, QByteArrayView payload);
    // The terminal does what the command asks and answers the seat that sent it, if still there.
    void answer(quint64 clientId, qint64 vehicleId, const CommandPayload& command);
    void rollCall(Client& client, qint64 vehicleId);
    void alarmTaken(Client& client, const Request& request);
    void alarmCompleted(Client& client, const Request& request);
    void alarmOperation(Client& client, const Request& request, bool completed);
    void ownerMessage(Client& client, const Request& request);
    void privacy(Client& client, const Request& request);
    void sms(Client& client, const Request& request);
    void statementOrNote(Client& client, const Request& request);
    void result(Client& client, const QString& terminal, int code, const QString& text = {});
    void controlReply(Client& client, const QString& terminal, const QString& scribe, const QString& content);
    void recordCommand(const Client& client, const SimVehicle& vehicle, QByteArrayView payload);
    void record(RecordedOperation operation);
    // Stores the operation and sends it to the seats of its vehicle but one.
    void passOn(const RecordedOperation& operation, const Client* except);
    void sendOperation(qint64 vehicleId, const QByteArray& line, const Client* except);
    void relayed(const RecordedOperation& operation);
    // The alarm handlings the client held end with it, here and on the other servers.
    void releaseHandling(const Client& client);
    void releasedElsewhere(qint64 vehicleId);
    // content "0": taken into handling by that connection; "1": completed.
    void noteHandling(qint64 vehicleId, const QString& content, quint64 handler);
    void garbage(Client& client);

    // Alarms, operations, results and answers: never dropped or reordered.
    void send(Client& client, const QByteArray& line);
    // A vehicle's position: only the newest waits for a seat that is behind.
    void sendPosition(Client& client, qint64 vehicleId, const QByteArray& line);
    // Whether the line must wait in the outbox rather than go to the connection now.
    bool mustWait(const Client& client) const;
    // Hands waiting lines to the connection as far as its backlog allows.
    void pump(Client& client);
    void sendFix(const SimFix& fix, Client* only = nullptr);
    // Sends the alarm to the seats of its vehicle and adds it to the batch.
    void raise(const AlarmRecord& alarm, WriteBatch& batch);

    void terminalOnline(qint64 vehicleId) override;
    void terminalPositions(qint64 vehicleId, const QList<Jt808Location>& fixes, const Jt808Location* live) override;
    void terminalAlarm(qint64 vehicleId, const Jt808Location& at, const Jt808AlarmKind& kind) override;
    void terminalAnswer(quint64 seat, qint64 vehicleId, const QString& scribe, const QString& content, bool failed) override;
    // Every logged-on client that sees the vehicle, but the one given.
    QList<Client*> seatsOf(qint64 vehicleId, const Client* except);
    void drop(Client& client);
    // The connection of that id while it is still served.
    Client* find(quint64 id);

    Storage& m_storage;
    const Clock& m_clock;
    FleetSimulator& m_fleet;
    Options m_options;
    TrackWriter& m_writer;
    PositionLineEncoder m_positionLines;
    bool m_fleetWaiting = false;
    SessionStore m_sessions;
    StatementCatalogue m_catalogue;
    LogOnThrottle m_throttle;
    PasswordChecks m_checks;
    QTcpServer* m_listener;
    std::vector<std::unique_ptr<Client>> m_clients;
    quint64 m_lastClientId = 0;
    // Stands for a seat of another GPS server; connection ids start at 1.
    static constexpr quint64 ElsewhereHandler = 0;
    // The connection of the seat that took a vehicle's alarm into handling; the others get its
    // alarms as class 10.
    QHash<qint64, quint64> m_handledBy;
    std::unique_ptr<OperationRelay> m_relay;
    std::unique_ptr<Jt808Gateway> m_gateway;
    std::unique_ptr<Jt808FleetTerminals> m_jt808Fleet;
};
