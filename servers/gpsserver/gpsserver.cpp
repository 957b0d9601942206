/*
 * Serves dispatcher seats over a line protocol and feeds them a simulated fleet, with vehicles
 * that report over JT/T 808 coming in through a gateway. Each connection is a Client record owned
 * by m_clients. Its bytes pass from receive through LinkFraming to dispatch and handle, and then
 * to one handler picked from a route table. A seat must log on first; its password is checked
 * asynchronously, and lines that arrive meanwhile are held and replayed in order. step advances
 * the simulator, sends each fix and alarm to the seats whose scope holds the vehicle, and writes
 * them as one WriteBatch. Timers and asynchronous answers find their seat again by its id through
 * find, never by pointer, so a dropped connection is simply skipped.
 */
#include "gpsserver.h"

#include "clock.h"
#include "commafields.h"
#include "commatext.h"
#include "gbk.h"
#include "jt808fleetterminals.h"
#include "linkencoder.h"
#include "linkfields.h"
#include "linkframing.h"
#include "logline.h"
#include "passwords.h"
#include "seatoutbox.h"
#include "storage.h"
#include "trackwriter.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace {

// OperateType of the operations the server records and relays, as the client names them.
enum Operation { CommandOperation = 2, NoteOperation = 3, AlarmHandlingOperation = 7, OwnerMessageOperation = 8 };

// Scribe recorded for free-text notes that statementOrNote passes on to the other seats.
const QString NoteScribe = QStringLiteral("操作记录");

// The line each operation the seats pass on travels in.
const LinkMessage<OperationField>* OperationKindOf(int operateType)
{
    // Only notes, alarm handlings and owner messages have a line the seats receive. Commands and
    // every other type give null, which relayed uses to ignore them.
    switch (operateType) {
    case NoteOperation: return &LinkKinds::OperationNote;
    case AlarmHandlingOperation: return &LinkKinds::AlarmHandlingRelay;
    case OwnerMessageOperation: return &LinkKinds::OwnerMessageRelay;
    default: return nullptr;
    }
}

// Precondition: the operation's type has a kind in OperationKindOf, since the result is
// dereferenced unchecked. passOn's callers use only those three types, and relayed checks first.
QByteArray operationLine(const RecordedOperation& operation)
{
    using enum OperationField;
    return LinkEncoder::Line(*OperationKindOf(operation.operateType), LinkPayload<OperationField>()
                                                                          .set(Target, operation.target)
                                                                          .set(OperateType, operation.operateType)
                                                                          .set(OperateContent, operation.content)
                                                                          .set(OperateScribe, operation.scribe));
}

// Braced initialisation in TrackFix's member order. received is the server's clock when the fix
// was handled; gpsTime is the time the fix itself carries.
TrackFix trackFix(const SimFix& fix, const QDateTime& received)
{
    return {fix.vehicle->id, fix.vehicle->plate, fix.gpsTime, received,   fix.longitude, fix.latitude,
            fix.speed,       fix.direction,      fix.status,  fix.detail, fix.mileage,   fix.valid};
}

// Gives a JT/T 808 location the same shape as a simulator report, so the writer and the seats
// treat both alike. When the location carries no mileage, the vehicle's last known mileage is
// used.
SimFix terminalFix(const SimVehicle& vehicle, const Jt808Location& location)
{
    SimFix fix;
    fix.vehicle = &vehicle;
    fix.gpsTime = location.localTime();
    fix.valid = location.located();
    fix.longitude = location.longitude;
    fix.latitude = location.latitude;
    fix.speed = location.speed;
    fix.direction = location.direction;
    fix.mileage = location.mileage.value_or(vehicle.mileage);
    fix.detail = Jt808DetailText(location);
    fix.status = Jt808StatusText(location);
    return fix;
}

// The purview goes out twice, as Purview and Purview2. refuseLogOn passes -1 and a total of 0, and
// checked passes the user type and the number of vehicles in scope.
QByteArray logResultLine(const LinkMessage<LogResultField>& kind, qint64 purview, qint64 total, const QString& text)
{
    using enum LogResultField;
    return LinkEncoder::Line(
        kind, LinkPayload<LogResultField>().set(Purview, purview).set(Total, total).set(ResultStr, text).set(Purview2, purview));
}

// "address:port" of the peer, used only in log lines.
QString peerOf(const QTcpSocket& socket)
{
    return socket.peerAddress().toString() + u':' + QString::number(socket.peerPort());
}

} // namespace

// One row of the dispatch table: a link kind and the member that handles it.
struct GpsServer::Route {
    LinkKind kind;
    // Null: taken without an answer.
    Handle handle;
};

struct GpsServer::Client {
    // Never reused, unlike the socket's address: a late answer finds only its own connection.
    quint64 id = 0;
    QTcpSocket* socket = nullptr;
    LinkFraming framing;
    // Set when the client is dropped; the record goes once no call is running on it.
    bool dropped = false;
    // Counts stray, unroutable or premature lines; garbage() drops the client once this passes
    // garbageLimit.
    int garbage = 0;
    // Start of the current one-second flood window and the number of lines handled in it.
    QDateTime secondStart;
    int linesThisSecond = 0;
    // Cleared at each log-on attempt and set only by checked after acceptance; position, alarm and
    // operation lines go only to seats with it set.
    bool loggedOn = false;
    // Its password is being checked; then, after a refusal, it waits before its next log-on.
    bool checking = false;
    bool waiting = false;
    // Lines framed while checking or waiting, or behind earlier held ones; resume replays them in
    // arrival order.
    std::deque<QByteArray> held;
    ClientSession session;
    // Vehicle ids in the user's scope, computed once at log-on.
    QSet<qint64> vehicles;
    // Vehicles whose positions this seat stops receiving after a StopWatching command, until a
    // roll call removes them.
    QSet<qint64> muted;
    SeatOutbox outbox;
};

GpsServer::GpsServer(Storage& storage, TrackWriter& writer, const Clock& clock, FleetSimulator& fleet, Options options,
                     QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_clock(clock)
    , m_fleet(fleet)
    , m_options(options)
    , m_writer(writer)
    , m_sessions(storage, clock)
    , m_catalogue(storage, m_sessions)
    , m_throttle(clock, m_options.logOnThrottle, LogLine)
    , m_checks(m_options.passwordChecks)
    , m_listener(new QTcpServer(this))
{
    // accept drains every pending socket each time the listener signals.
    connect(m_listener, &QTcpServer::newConnection, this, &GpsServer::accept);
}

GpsServer::~GpsServer() = default;

bool GpsServer::listen(const QHostAddress& address, quint16 port)
{
    return m_listener->listen(address, port);
}

// Hands the gateway every fleet vehicle, keyed by its SIM's phone key, with this object receiving
// the gateway's events. It must run before simulateJt808, which reads the gateway's port.
bool GpsServer::listenJt808(const QHostAddress& address, quint16 port, const Jt808Gateway::Options& options)
{
    QList<Jt808Vehicle> vehicles;
    vehicles.reserve(m_fleet.vehicles().size());
    for (const SimVehicle& vehicle : m_fleet.vehicles()) {
        vehicles.append({vehicle.id, Jt808PhoneKey(vehicle.sim).toString(), vehicle.plate});
    }
    Jt808Events& events = *this;
    m_gateway = std::make_unique<Jt808Gateway>(m_storage, m_clock, std::move(vehicles), events, options);
    return m_gateway->listen(address, port);
}

quint16 GpsServer::jt808Port() const
{
    return m_gateway ? m_gateway->port() : 0;
}

void GpsServer::simulateJt808(int vehicles)
{
    // The simulated terminals connect to the gateway's own port. step hands them the fixes and
    // alarms of vehicles flagged viaJt808.
    m_jt808Fleet = std::make_unique<Jt808FleetTerminals>(m_fleet, m_clock, m_gateway->port(), vehicles);
}

void GpsServer::relayThrough(const QString& databaseUrl)
{
    // Operations from other instances arrive at relayed, and releases of alarm handling at
    // releasedElsewhere. The writer also gets the relay's instance.
    m_relay = std::make_unique<OperationRelay>(
        databaseUrl, OperationRelay::Listener{[this](const RecordedOperation& operation) { relayed(operation); },
                                              [this](qint64 vehicleId) { releasedElsewhere(vehicleId); }});
    m_writer.setRelay(m_relay->instance());
}

quint16 GpsServer::port() const
{
    return m_listener->serverPort();
}

GpsServer::Client* GpsServer::find(quint64 id)
{
    // Dropped records are skipped, so a timer or password check that fires after a drop, but
    // before the deferred erase, finds nothing.
    for (const std::unique_ptr<Client>& client : m_clients) {
        if (client->id == id && !client->dropped) {
            return client.get();
        }
    }
    return nullptr;
}

void GpsServer::accept()
{
    // Each socket is refused when roomForPending says no. Otherwise it gets a fresh id and a send
    // buffer sized to seatBacklog.
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        if (!roomForPending()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto accepted = std::make_unique<Client>();
        Client* client = accepted.get();
        client->id = ++m_lastClientId;
        client->socket = socket;
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, QVariant::fromValue(m_options.seatBacklog));
        // The callbacks hold the raw record pointer. That is sound only because drop disconnects
        // the socket's signals before the record is erased.
        client->framing.onLine = [this, client](QByteArrayView body) { dispatch(*client, body); };
        client->framing.onStray = [this, client](QByteArrayView) { garbage(*client); };
        client->framing.onOverflow = [this, client](QByteArrayView) { drop(*client); };
        m_clients.push_back(std::move(accepted));
        // Both connections go when the client is dropped, before its record does.
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { receive(*client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, client] { drop(*client); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, client] { pump(*client); });
        // Captures the id rather than the record, which may be gone by the time the timer fires.
        QTimer::singleShot(m_options.logOnTimeoutMs, this, [this, id = client->id] {
            if (Client* late = find(id); late != nullptr && !late->loggedOn) {
                LogLine(QStringLiteral("gpsserver: closing %1, no log-on in time").arg(peerOf(*late->socket)));
                drop(*late);
            }
        });
    }
}

// Connections not yet logged on are limited to maxPending. At the limit, the oldest pending one
// that is not in a password check is dropped to make room; m_clients is in accept order. Example:
// maxPending 3, with three pending and the first one checking: the second is dropped and the new
// socket is accepted. If every pending one is checking, the new socket is refused.
bool GpsServer::roomForPending()
{
    const auto pending = [](const std::unique_ptr<Client>& client) { return !client->dropped && !client->loggedOn; };
    if (std::count_if(m_clients.begin(), m_clients.end(), pending) < m_options.maxPending) {
        return true;
    }
    const auto oldest = std::find_if(m_clients.begin(), m_clients.end(),
                                     [&](const std::unique_ptr<Client>& client) { return pending(client) && !client->checking; });
    if (oldest == m_clients.end()) {
        return false;
    }
    LogLine(QStringLiteral("gpsserver: closing %1 for a newer connection").arg(peerOf(*(*oldest)->socket)));
    drop(**oldest);
    return true;
}

void GpsServer::receive(Client& client)
{
    // A held client's bytes stay in the socket; resume calls receive again to take them. The loop
    // re-checks after every chunk because framing callbacks may drop or hold the client partway
    // through.
    while (!client.dropped && !isHeld(client) && client.socket->bytesAvailable() > 0) {
        client.framing.append(client.socket->read(64 * 1024));
    }
}

void GpsServer::drop(Client& client)
{
    // drop is idempotent: the framing, a timer and the socket's disconnected signal can all reach
    // it.
    if (client.dropped) {
        return;
    }
    client.dropped = true;
    client.loggedOn = false;
    // Ends any alarm handling this seat holds before the record goes, so other seats stop seeing
    // those alarms as handled elsewhere.
    releaseHandling(client);
    client.socket->disconnect(this);
    client.socket->abort();
    client.socket->deleteLater();
    // The erase is deferred to the event loop because drop is often reached from inside this
    // client's own framing callback (dispatch, handle, drop). Erasing at once would destroy the
    // framing while it is still running.
    QTimer::singleShot(0, this, [this, gone = &client] {
        std::erase_if(m_clients, [gone](const std::unique_ptr<Client>& held) { return held.get() == gone; });
    });
}

void GpsServer::garbage(Client& client)
{
    if (++client.garbage > m_options.garbageLimit) {
        LogLine(QStringLiteral("gpsserver: dropping %1 for garbage").arg(peerOf(*client.socket)));
        drop(client);
    }
}

bool GpsServer::mustWait(const Client& client) const
{
    // Once anything is queued, every later line queues behind it so the order holds. Lines also
    // queue while the socket's own buffer has reached seatBacklog.
    return !client.outbox.isEmpty() || client.socket->bytesToWrite() >= m_options.seatBacklog;
}

void GpsServer::send(Client& client, const QByteArray& line)
{
    if (client.dropped) {
        return;
    }
    if (!mustWait(client)) {
        client.socket->write(line);
        return;
    }
    // A seat that stops reading is dropped once its queued messages exceed maxSendQueue bytes.
    // Positions go through sendPosition, which makes no such check here.
    client.outbox.pushMessage(line);
    if (client.outbox.messageBytes() > m_options.maxSendQueue) {
        LogLine(QStringLiteral("gpsserver: dropping %1, it does not read").arg(peerOf(*client.socket)));
        drop(client);
    }
}

void GpsServer::sendPosition(Client& client, qint64 vehicleId, const QByteArray& line)
{
    if (mustWait(client)) {
        client.outbox.pushPosition(vehicleId, line);
    } else {
        client.socket->write(line);
    }
}

void GpsServer::pump(Client& client)
{
    // Runs on bytesWritten, refilling the socket from the outbox until its buffer reaches
    // seatBacklog again.
    while (!client.dropped && !client.outbox.isEmpty() && client.socket->bytesToWrite() < m_options.seatBacklog) {
        client.socket->write(client.outbox.takeNext());
    }
}

const GpsServer::Route* GpsServer::routeOf(LinkKind kind)
{
    using namespace LinkKinds;
    // Kinds missing from this table are garbage. A null handle accepts the line without doing
    // anything or answering.
    static constexpr Route Routes[] = {
        {Logon, &GpsServer::logOn},
        {Heartbeat, &GpsServer::heartbeat},
        {TerminalCommand, &GpsServer::command},
        {AlarmHandling, &GpsServer::alarmTaken},
        {AlarmCompletion, &GpsServer::alarmCompleted},
        {OwnerMessage, &GpsServer::ownerMessage},
        {Privacy, &GpsServer::privacy},
        {Sms, &GpsServer::sms},
        {AlarmAcknowledge, nullptr},
        {StatementOrNote, &GpsServer::statementOrNote},
        {DataReload, nullptr},
    };
    const auto found = std::find_if(std::begin(Routes), std::end(Routes), [kind](const Route& route) { return route.kind == kind; });
    return found == std::end(Routes) ? nullptr : found;
}

bool GpsServer::isHeld(const Client& client)
{
    return client.checking || client.waiting || !client.held.empty();
}

void GpsServer::dispatch(Client& client, QByteArrayView body)
{
    // Once anything is held, later lines queue behind it too, so nothing overtakes a held line.
    if (isHeld(client)) {
        client.held.emplace_back(body.toByteArray());
        return;
    }
    handle(client, body);
}

void GpsServer::resume(Client& client)
{
    // Stops as soon as a replayed line holds the client again, for example a second log-on that
    // starts another check; the remaining lines stay queued.
    while (!client.dropped && !client.checking && !client.waiting && !client.held.empty()) {
        const QByteArray body = std::move(client.held.front());
        client.held.pop_front();
        handle(client, body);
    }
    receive(client);
}

void GpsServer::handle(Client& client, QByteArrayView body)
{
    // The rest of a dropped client's chunk is not looked at: one log line per drop.
    if (client.dropped) {
        return;
    }
    const QDateTime now = m_clock.now();
    // The first line at least 1000 ms after the window's start opens a new window. Example: with
    // maxLinesPerSecond 50, the 51st line inside one window drops the client.
    if (!client.secondStart.isValid() || client.secondStart.msecsTo(now) >= 1000) {
        client.secondStart = now;
        client.linesThisSecond = 0;
    }
    if (++client.linesThisSecond > m_options.maxLinesPerSecond) {
        LogLine(QStringLiteral("gpsserver: dropping %1 for flooding").arg(peerOf(*client.socket)));
        drop(client);
        return;
    }
    const LinkEnvelope envelope(body);
    const Route* route = envelope.isValid() ? routeOf(envelope.kind()) : nullptr;
    // Before log-on, every kind but Logon counts as garbage, even kinds the table accepts.
    if (route == nullptr || (!client.loggedOn && route->kind != LinkKinds::Logon)) {
        garbage(client);
        return;
    }
    // An oversized payload is logged and skipped but does not count as garbage.
    if (envelope.payload().size() > m_options.maxPayloadBytes) {
        LogLine(QStringLiteral("gpsserver: refusing a %1-byte payload from %2").arg(envelope.payload().size()).arg(peerOf(*client.socket)));
        return;
    }
    if (route->handle != nullptr) {
        const CommaFields fields(envelope.payload());
        (this->*route->handle)(client, Request{envelope.payload(), fields});
    }
}

void GpsServer::logOn(Client& client, const Request& request)
{
    const LinkFields<LogonField> fields(request.fields);
    const QString name = fields.text(LogonField::LogName);
    // A seat that logs on again stops receiving fleet traffic until this attempt is accepted.
    client.loggedOn = false;
    const LogOnThrottle::Admission admission = m_throttle.admit(name);
    if (!admission.allowed) {
        refuseLogOn(client, LogOnThrottle::refusal(admission));
        return;
    }
    const ResultSet rows = m_storage.selectFrom(FleetTable(u"UserInfo"), QStringLiteral("WHERE t.User_Name=?"), {name});
    // When no user row matches the name, the check is still run, against an empty stored hash.
    const QString storedHash = rows.rows.isEmpty() ? QString() : rows.value(0, u"User_Pwd").toString();
    // The check holds the client while it runs. The callback captures the id and the row, so it
    // stays harmless if the client goes meanwhile. A false return means the checker took no check,
    // and the attempt is refused as busy.
    client.checking = m_checks.check(storedHash, fields.text(LogonField::LogPwd),
                                     [this, id = client.id, name, rows](bool matches) { checked(id, name, rows, matches); });
    if (!client.checking) {
        refuseLogOn(client, u"服务器忙，请稍后再试"_qs);
    }
}

// After a refusal the client is held for connectionWaitMs. Lines sent during the wait are replayed
// afterwards, so a log-on retry cannot arrive any sooner.
void GpsServer::refuseLogOn(Client& client, const QString& reason)
{
    send(client, logResultLine(LinkKinds::LogOnRefused, -1, 0, reason));
    client.waiting = true;
    QTimer::singleShot(m_throttle.policy().connectionWaitMs, this, [this, id = client.id] {
        if (Client* waited = find(id)) {
            waited->waiting = false;
            resume(*waited);
        }
    });
}

void GpsServer::checked(quint64 clientId, const QString& name, const ResultSet& user, bool matches)
{
    if (matches) {
        // The throttle is told the outcome even when the client has already gone.
        m_throttle.succeeded(name);
    } else {
        m_throttle.failed(name);
    }
    Client* found = find(clientId);
    if (found == nullptr) {
        return;
    }
    Client& client = *found;
    client.checking = false;
    // Counts seats already logged on. This client's flag was cleared in logOn, so it is not
    // counted. Example: maxClients 10 with 10 seats on: refused.
    const auto seats = std::count_if(m_clients.begin(), m_clients.end(), [](const std::unique_ptr<Client>& held) { return held->loggedOn; });
    // Checked in this order: password, then the forbidden flag, then the seat limit. The row is
    // read only once the password has matched.
    const QString refusal = !matches                                      ? u"用户名或密码错误"_qs
                            : user.value(0, u"IsForbidden").toLongLong() != 0 ? u"用户已被禁用"_qs
                            : seats >= m_options.maxClients                   ? u"连接数已满，请稍后再试"_qs
                                                                              : QString();
    if (!refusal.isEmpty()) {
        refuseLogOn(client, refusal);
        return;
    }
    client.loggedOn = true;
    client.session.userName = name;
    client.session.scope = UserScope(user.value(0, u"User_WatchRangeType").toString(), user.value(0, u"User_RangerList").toString());
    client.vehicles.clear();
    // The scope is applied to the fleet once; vehicles added to the user's range later are not
    // picked up until the next log-on.
    for (const SimVehicle& vehicle : m_fleet.vehicles()) {
        if (client.session.scope.allowsVehicle(vehicle.id, vehicle.customerId)) {
            client.vehicles.insert(vehicle.id);
        }
    }
    send(client, logResultLine(LinkKinds::LogOnAccepted, user.value(0, u"User_Type").toLongLong(), client.vehicles.size(),
                               u"登录成功"_qs));
    LogLine(QStringLiteral("gpsserver: %1 logged on from %2 with %3 vehicles").arg(name, peerOf(*client.socket)).arg(client.vehicles.size()));
    // Replays lines that arrived during the check, now as a logged-on seat.
    resume(client);
}

void GpsServer::heartbeat(Client& client, const Request&)
{
    send(client,
         LinkEncoder::Line(LinkKinds::HeartbeatReply, LinkPayload<HeartbeatReplyField>().set(HeartbeatReplyField::LogStr, u"0"_qs)));
}

void GpsServer::result(Client& client, const QString& terminal, int code, const QString& text)
{
    using enum SendResultField;
    LinkPayload<SendResultField> payload = LinkPayload<SendResultField>().set(Target, terminal).set(SendResp, code);
    // The text field is added only when there is text, as terminalAnswer's failures give.
    if (!text.isEmpty()) {
        payload.set(LogStr, text);
    }
    send(client, LinkEncoder::Line(LinkKinds::CommandResult, payload));
}

void GpsServer::controlReply(Client& client, const QString& terminal, const QString& scribe, const QString& content)
{
    using enum OperationField;
    // Every control reply is tagged as a command operation, whatever produced it.
    send(client, LinkEncoder::Line(LinkKinds::ControlReply, LinkPayload<OperationField>()
                                                                .set(Target, terminal)
                                                                .set(OperateType, int(CommandOperation))
                                                                .set(OperateContent, content)
                                                                .set(OperateScribe, scribe)));
}

void GpsServer::recordCommand(const Client& client, const SimVehicle& vehicle, QByteArrayView payload)
{
    record({vehicle.id, vehicle.terminal, CommandOperation, LinkField::text(payload), u"指令"_qs, client.session.userName, m_clock.now()});
}

void GpsServer::record(RecordedOperation operation)
{
    // Each operation is written in a batch of its own.
    WriteBatch batch;
    batch.operations.append(std::move(operation));
    m_writer.push(std::move(batch));
}

void GpsServer::command(Client& client, const Request& request)
{
    const LinkFields<TerminalCommandField> fields(request.fields);
    const QString terminal = fields.text(TerminalCommandField::Target);
    SimVehicle* vehicle = m_fleet.byTerminal(terminal);
    // An unknown terminal and one outside the seat's scope get the same NotValid answer.
    if (vehicle == nullptr || !client.vehicles.contains(vehicle->id)) {
        result(client, terminal, SendResp::NotValid);
        return;
    }
    if (vehicle->mode == SimVehicle::Mode::Silent) {
        result(client, terminal, SendResp::Offline);
        return;
    }
    CommandPayload command;
    QString error = QStringLiteral("no command");
    const QByteArrayView payload = LinkField::secondPart(request.payload);
    // The command must carry a Code field and a readable payload. Otherwise the failure is logged
    // with the parser's error, or "no command" when the Code is missing.
    if (!fields.has(TerminalCommandField::Code) || !ReadCommandPayload(payload, command, error)) {
        LogLine(QStringLiteral("gpsserver: %1's command to %2 is not interpreted: %3").arg(client.session.userName, terminal, error));
        result(client, terminal, SendResp::NotInterpreted);
        return;
    }
    // Vehicles the gateway handles get the command over JT/T 808. StopWatching only concerns this
    // seat, so it is handled here.
    if (m_gateway && m_gateway->handles(vehicle->id) && command.form->effect != TerminalEffect::StopWatching) {
        jt808Command(client, *vehicle, command, payload);
        return;
    }
    recordCommand(client, *vehicle, payload);
    result(client, terminal, SendResp::Forwarded);
    // Muting and the roll call take effect at once; the terminal's simulated reply follows on
    // timers.
    if (command.form->effect == TerminalEffect::StopWatching) {
        client.muted.insert(vehicle->id);
    } else if (command.form->effect == TerminalEffect::RollCall) {
        rollCall(client, vehicle->id);
    }
    // After commandDelayMs the seat, if still on, hears Sent. An answering command then waits
    // answerDelayMs more before answer applies it. The command is captured by value because the
    // request is gone by then.
    QTimer::singleShot(m_options.commandDelayMs, this, [this, id = client.id, vehicleId = vehicle->id, terminal, command] {
        if (Client* still = find(id); still != nullptr && still->loggedOn) {
            result(*still, terminal, SendResp::Sent);
        }
        if (command.answers()) {
            QTimer::singleShot(m_options.answerDelayMs, this, [this, id, vehicleId, command] { answer(id, vehicleId, command); });
        }
    });
}

// The terminal answers in its own time, through terminalAnswer.
void GpsServer::jt808Command(Client& client, const SimVehicle& vehicle, const CommandPayload& command, QByteArrayView payload)
{
    // Only an accepted command is recorded. Offline and unreadable commands just get their answer.
    switch (m_gateway->command(client.id, vehicle.id, command)) {
    case Jt808Gateway::Sent::Offline: result(client, vehicle.terminal, SendResp::Offline); return;
    case Jt808Gateway::Sent::Unreadable:
        LogLine(QStringLiteral("gpsserver: %1's command %2 has no JT/T 808 form").arg(client.session.userName).arg(command.form->code));
        result(client, vehicle.terminal, SendResp::NotInterpreted);
        return;
    case Jt808Gateway::Sent::Sent: break;
    }
    recordCommand(client, vehicle, payload);
    // A roll call lifts a mute here; the gateway's report will then reach this seat.
    if (command.form->effect == TerminalEffect::RollCall) {
        client.muted.remove(vehicle.id);
    }
    // Forwarded and Sent go together, because the gateway has already taken the command.
    result(client, vehicle.terminal, SendResp::Forwarded);
    result(client, vehicle.terminal, SendResp::Sent);
}

void GpsServer::answer(quint64 clientId, qint64 vehicleId, const CommandPayload& command)
{
    const QDateTime now = m_clock.now();
    switch (command.form->effect) {
    // The effect reaches the simulator even when the seat has gone; only the reply needs a
    // logged-on seat.
    case TerminalEffect::TrackFor: m_fleet.trackFor(vehicleId, command.integer(0), command.integer(1), now); break;
    case TerminalEffect::ReportEvery: m_fleet.reportEvery(vehicleId, command.integer(0), now); break;
    case TerminalEffect::CutFuel: m_fleet.cutFuel(vehicleId); break;
    case TerminalEffect::RestoreFuel: m_fleet.restoreFuel(vehicleId); break;
    case TerminalEffect::None:
    case TerminalEffect::RollCall:
    case TerminalEffect::StopWatching: break;
    }
    Client* seat = find(clientId);
    const SimVehicle* vehicle = m_fleet.byId(vehicleId);
    if (seat == nullptr || !seat->loggedOn || vehicle == nullptr) {
        return;
    }
    controlReply(*seat, vehicle->terminal, command.scribe(), command.answer());
}

void GpsServer::rollCall(Client& client, qint64 vehicleId)
{
    // The vehicle is unmuted for this seat. The immediate fix goes to every seat watching the
    // vehicle and is written to the track, so a roll call is never lost.
    client.muted.remove(vehicleId);
    if (const std::optional<SimFix> fix = m_fleet.reportNow(vehicleId, m_clock.now())) {
        sendFix(*fix);
        WriteBatch batch;
        batch.fixes.append(trackFix(*fix, m_clock.now()));
        m_writer.push(std::move(batch));
    }
}

QList<GpsServer::Client*> GpsServer::seatsOf(qint64 vehicleId, const Client* except)
{
    QList<Client*> seats;
    for (const std::unique_ptr<Client>& client : m_clients) {
        // except excludes the seat that acted, so it does not get its own operation echoed back.
        if (client.get() != except && client->loggedOn && client->vehicles.contains(vehicleId)) {
            seats.append(client.get());
        }
    }
    return seats;
}

void GpsServer::alarmTaken(Client& client, const Request& request)
{
    alarmOperation(client, request, false);
}

void GpsServer::alarmCompleted(Client& client, const Request& request)
{
    alarmOperation(client, request, true);
}

void GpsServer::alarmOperation(Client& client, const Request& request, bool completed)
{
    using enum AlarmHandlingField;
    const LinkFields<AlarmHandlingField> fields(request.fields);
    const SimVehicle* vehicle = m_fleet.byTerminal(fields.text(Target));
    if (vehicle == nullptr || !client.vehicles.contains(vehicle->id)) {
        return;
    }
    // A completion wins. Otherwise Action "2" masks the alarm for the given Hours, and anything
    // else counts as taking the alarm.
    const QString action = completed ? u"已完成报警处理"_qs
        : fields.bytes(Action) == "2" ? u"已屏蔽报警%1小时"_qs.arg(fields.text(Hours))
                                      : u"已接警处理"_qs;
    const QString scribe = client.session.userName + action;
    const QString content = completed ? u"1"_qs : u"0"_qs;
    // Content "1" ends the handling and "0" claims it for this seat; later alarms reach the other
    // seats marked as handled elsewhere.
    noteHandling(vehicle->id, content, client.id);
    if (completed && m_gateway) {
        m_gateway->alarmHandled(vehicle->id);
    }
    passOn({vehicle->id, vehicle->terminal, AlarmHandlingOperation, content, scribe, client.session.userName, m_clock.now(), true},
           &client);
}

void GpsServer::noteHandling(qint64 vehicleId, const QString& content, quint64 handler)
{
    // m_handledBy maps a vehicle to the seat id handling its alarms, or to ElsewhereHandler when a
    // seat of another instance holds it.
    if (content == u"1") {
        m_handledBy.remove(vehicleId);
    } else {
        m_handledBy.insert(vehicleId, handler);
    }
}

void GpsServer::releaseHandling(const Client& client)
{
    for (auto it = m_handledBy.begin(); it != m_handledBy.end();) {
        if (it.value() != client.id) {
            ++it;
            continue;
        }
        // Relay errors are logged rather than thrown, so the drop always completes and the local
        // entry is erased either way.
        if (m_relay) {
            try {
                m_relay->release(it.key());
            } catch (const StorageError& error) {
                LogLine(QStringLiteral("gpsserver: the end of an alarm handling was not relayed: %1").arg(QString::fromUtf8(error.what())));
            }
        }
        it = m_handledBy.erase(it);
    }
}

void GpsServer::releasedElsewhere(qint64 vehicleId)
{
    const auto held = m_handledBy.find(vehicleId);
    // Only a claim held elsewhere is cleared; a local seat's claim stays.
    if (held != m_handledBy.end() && held.value() == ElsewhereHandler) {
        m_handledBy.erase(held);
    }
}

void GpsServer::passOn(const RecordedOperation& operation, const Client* except)
{
    // Written once, then sent to every seat watching the vehicle except the one given.
    record(operation);
    sendOperation(operation.vehicleId, operationLine(operation), except);
}

void GpsServer::sendOperation(qint64 vehicleId, const QByteArray& line, const Client* except)
{
    for (Client* seat : seatsOf(vehicleId, except)) {
        send(*seat, line);
    }
}

void GpsServer::relayed(const RecordedOperation& operation)
{
    // Relayed operations are not recorded again here; they are only shown to this instance's
    // seats, all of them.
    if (OperationKindOf(operation.operateType) == nullptr) {
        return;
    }
    if (operation.operateType == AlarmHandlingOperation) {
        // Keeps this instance's view of who handles the vehicle's alarms in step with the other
        // instance.
        noteHandling(operation.vehicleId, operation.content, ElsewhereHandler);
    }
    sendOperation(operation.vehicleId, operationLine(operation), nullptr);
}

// The message is all of P2, blanks and commas included.
void GpsServer::ownerMessage(Client& client, const Request& request)
{
    const LinkFields<OwnerMessageField> fields(request.fields);
    const SimVehicle* vehicle = m_fleet.byTerminal(fields.text(OwnerMessageField::Target));
    if (vehicle == nullptr || !client.vehicles.contains(vehicle->id)) {
        return;
    }
    const QString message = LinkField::text(LinkField::secondPart(request.payload));
    // Content "1" with the message as scribe. The except is null, so the sender also sees its own
    // message.
    passOn({vehicle->id, vehicle->terminal, OwnerMessageOperation, u"1"_qs, message, client.session.userName, m_clock.now(), true},
           nullptr);
}

void GpsServer::privacy(Client& client, const Request& request)
{
    const LinkFields<PrivacyField> fields(request.fields);
    // Only answers the seat. Hours "0" cancels privacy; anything else enters it.
    result(client, fields.text(PrivacyField::Target),
           fields.bytes(PrivacyField::Hours) == "0" ? SendResp::PrivacyCancelled : SendResp::PrivacyEntered);
}

void GpsServer::sms(Client& client, const Request& request)
{
    // Only acknowledged; nothing is sent on.
    result(client, LinkFields<SmsField>(request.fields).text(SmsField::Target), SendResp::SmsAccepted);
}

void GpsServer::statementOrNote(Client& client, const Request& request)
{
    QByteArray decoded;
    // The field is base64 of GBK text. Undecodable input counts as garbage.
    if (!LinkFields<StatementOrNoteField>(request.fields).base64(StatementOrNoteField::Base64Text, decoded)) {
        garbage(client);
        return;
    }
    const QString text = Gbk::decode(decoded);
    try {
        // The text is first run as a catalogue statement under the seat's session. Only
        // StatementError falls through to the note path; any other exception leaves this method.
        const StatementResult applied = m_catalogue.run(u"DSP_update_carinfo", StatementMode::Execute, text, &client.session);
        LogLine(QStringLiteral("gpsserver: %1 ran %2 (%3 rows)").arg(client.session.userName, applied.statementId).arg(applied.rowsAffected));
        return;
    } catch (const StatementError&) {
        // Not a statement of the catalogue: an operation note for the other seats.
    }
    // For a note, the first comma field names the terminal.
    const QString terminal = SplitCommaText(text).value(0);
    const SimVehicle* vehicle = m_fleet.byTerminal(terminal);
    if (vehicle == nullptr || !client.vehicles.contains(vehicle->id)) {
        return;
    }
    passOn({vehicle->id, terminal, NoteOperation, text, NoteScribe, client.session.userName, m_clock.now(), true}, &client);
}

void GpsServer::sendFix(const SimFix& fix, Client* only)
{
    // Encoded once and shared by all seats. only narrows delivery to one seat when given.
    const QByteArray line = m_positionLines.line(fix);
    for (const std::unique_ptr<Client>& client : m_clients) {
        if ((only == nullptr || only == client.get()) && client->loggedOn && client->vehicles.contains(fix.vehicle->id)
            && !client->muted.contains(fix.vehicle->id)) {
            sendPosition(*client, fix.vehicle->id, line);
        }
    }
}

void GpsServer::step(double elapsedSeconds)
{
    // When the writer is full the whole step is skipped: no vehicle moves and no alarm accrues.
    // The log line comes once per stall.
    if (!m_writer.hasRoom()) {
        if (!m_fleetWaiting) {
            LogLine(QStringLiteral("gpsserver: the database is behind, the fleet waits for it"));
        }
        m_fleetWaiting = true;
        return;
    }
    m_fleetWaiting = false;
    const QDateTime now = m_clock.now();
    WriteBatch batch;
    const QList<SimFix> fixes = m_fleet.advance(now);
    batch.fixes.reserve(fixes.size());
    for (const SimFix& fix : fixes) {
        // These vehicles report through their simulated terminal and come back through
        // terminalPositions, which writes and sends them. Handling them here too would do both
        // twice.
        if (fix.vehicle->viaJt808) {
            m_jt808Fleet->report(fix);
            continue;
        }
        sendFix(fix);
        batch.fixes.append(trackFix(fix, now));
    }
    for (const SimAlarm& alarm : m_fleet.alarms(now, elapsedSeconds)) {
        if (alarm.vehicle->viaJt808) {
            m_jt808Fleet->raise(*alarm.vehicle, *alarm.kind);
            continue;
        }
        raise({alarm.vehicle->id, alarm.vehicle->terminal, alarm.kind->alarmClass, alarm.kind->name, alarm.kind->description,
               alarm.time, now, alarm.vehicle->longitude, alarm.vehicle->latitude, alarm.speed, alarm.vehicle->heading},
              batch);
    }
    // One batch per step carries all of its fixes and alarms.
    m_writer.push(std::move(batch));
}

void GpsServer::raise(const AlarmRecord& alarm, WriteBatch& batch)
{
    using enum AlarmField;
    const LinkPayload<AlarmField> payload = LinkPayload<AlarmField>()
                                                .set(Target, alarm.target)
                                                .set(Valid, true)
                                                .set(Longitude, alarm.longitude, 6)
                                                .set(Latitude, alarm.latitude, 6)
                                                .set(Speed, alarm.speed, 1)
                                                .set(Direction, alarm.heading)
                                                .set(AlarmDate, alarm.time.date())
                                                .set(AlarmTime, alarm.time.time())
                                                .set(Reserved, 0)
                                                .set(AlarmName, alarm.name)
                                                .set(AlarmDescription, alarm.description);
    const auto handler = m_handledBy.constFind(alarm.vehicleId);
    for (Client* seat : seatsOf(alarm.vehicleId, nullptr)) {
        // Seats other than the handler, or every seat when the alarm is handled on another
        // instance, get the class HandledElsewhereAlarmClass. The handler and the stored record
        // keep the real class.
        const bool elsewhere = handler != m_handledBy.cend() && *handler != seat->id;
        const int alarmClass = elsewhere ? LinkKinds::HandledElsewhereAlarmClass : alarm.alarmClass;
        send(*seat, LinkEncoder::Line(LinkKinds::AlarmReport.withSubType(alarmClass), payload));
    }
    batch.alarms.append(alarm);
}

void GpsServer::terminalOnline(qint64 vehicleId)
{
    const SimVehicle* vehicle = m_fleet.byId(vehicleId);
    // A real terminal for this vehicle has connected, so the simulator stops reporting for it.
    // Vehicles of simulated JT/T 808 terminals stay simulated.
    if (vehicle != nullptr && !vehicle->viaJt808) {
        m_fleet.handOver(vehicleId);
    }
}

void GpsServer::terminalPositions(qint64 vehicleId, const QList<Jt808Location>& fixes, const Jt808Location* live)
{
    SimVehicle* vehicle = m_fleet.byId(vehicleId);
    if (vehicle == nullptr) {
        return;
    }
    const QDateTime now = m_clock.now();
    WriteBatch batch;
    batch.fixes.reserve(fixes.size());
    // Every location is written, but only the live one (matched by address, and possibly null) is
    // sent to seats.
    for (const Jt808Location& location : fixes) {
        const SimFix fix = terminalFix(*vehicle, location);
        batch.fixes.append(trackFix(fix, now));
        if (&location != live) {
            continue;
        }
        // The simulator keeps moving its own terminals' vehicles; a real terminal's is where it says.
        if (!vehicle->viaJt808) {
            vehicle->longitude = fix.longitude;
            vehicle->latitude = fix.latitude;
            vehicle->speed = fix.speed;
            vehicle->heading = fix.direction;
            vehicle->mileage = fix.mileage;
        }
        sendFix(fix);
    }
    m_writer.push(std::move(batch));
}

void GpsServer::terminalAlarm(qint64 vehicleId, const Jt808Location& at, const Jt808AlarmKind& kind)
{
    const SimVehicle* vehicle = m_fleet.byId(vehicleId);
    if (vehicle == nullptr) {
        return;
    }
    WriteBatch batch;
    // The kind's texts are UTF-16. The alarm time is the terminal's, and the received time is the
    // server clock's.
    raise({vehicleId, vehicle->terminal, kind.alarmClass, QString::fromUtf16(kind.name), QString::fromUtf16(kind.description),
           at.localTime(), m_clock.now(), at.longitude, at.latitude, at.speed, at.direction},
          batch);
    m_writer.push(std::move(batch));
}

void GpsServer::terminalAnswer(quint64 seat, qint64 vehicleId, const QString& scribe, const QString& content, bool failed)
{
    Client* client = find(seat);
    const SimVehicle* vehicle = m_fleet.byId(vehicleId);
    if (client == nullptr || !client->loggedOn || vehicle == nullptr) {
        return;
    }
    // A failed answer reaches the seat as SendFailed with "scribe:content". Otherwise it is shown
    // like a simulated terminal's control reply.
    if (failed) {
        result(*client, vehicle->terminal, SendResp::SendFailed, scribe + u':' + content);
    } else {
        controlReply(*client, vehicle->terminal, scribe, content);
    }
}
