/*
 * Runs the platform side of JT/T 808: each socket connection gets a Session, whose framing turns
 * bytes into frames that are decoded, checked against the authenticated phone, reassembled when
 * sent in packages, and dispatched through a fixed route table to a handler per message id.
 * Registration issues an authentication code through m_codes, and authentication binds the
 * connection to a vehicle in m_byVehicle, so commands from seats can find it later. Handlers
 * answer with a general or specific response and pass positions, alarms and command answers to
 * m_events. A timer sweep enforces the authentication, idle, reassembly and answer timeouts, and
 * closing only marks a session so its record is erased on a later event-loop turn.
 */
#include "jt808gateway.h"

#include "clock.h"
#include "commandpayload.h"
#include "jt808commands.h"
#include "jt808framing.h"
#include "jt808messages.h"
#include "logline.h"
#include "storage.h"

#include <QTimer>

#include <algorithm>
#include <vector>

// A command sent to a terminal and waiting for its answer, matched by the serial and message id of
// the sent frame; seat and scribe go back to m_events with either done or a failure text.
struct Jt808PendingCommand {
    quint16 serial = 0;
    quint16 messageId = 0;
    quint64 seat = 0;
    QString scribe;
    QString done;
    QDateTime sentAt;
};

namespace {

// A message sent in packages, gathered until its last package is in.
struct Partial {
    // count is the package total from the header, filled how many distinct indexes have arrived,
    // and bytes the running size of all stored parts, kept so the size limit is checked without
    // summing.
    quint16 messageId = 0;
    quint16 count = 0;
    int filled = 0;
    qsizetype bytes = 0;
    // One slot per package, index 0 for package 1; got tells an empty body apart from a package
    // not yet received, so repeats are not counted twice.
    std::vector<QByteArray> parts;
    std::vector<bool> got;
    QDateTime started;
};

// Four hex digits padded with zeros, e.g. 512 gives "0x0200".
QString hex(quint16 messageId)
{
    return QStringLiteral("0x%1").arg(messageId, 4, 16, QLatin1Char('0'));
}

// What the seat's command state reads when the terminal's general response is not a success.
QString refusalText(quint8 result)
{
    // Each known failure code has its own text; any other value, e.g. 7, is shown by number.
    switch (result) {
    case Jt808Result::Failure: return QStringLiteral("终端执行失败");
    case Jt808Result::MessageError: return QStringLiteral("终端回复消息有误");
    case Jt808Result::Unsupported: return QStringLiteral("终端不支持此指令");
    default: return QStringLiteral("终端回复结果%1").arg(result);
    }
}

// The failure text for commands dropped when the session closes, times out or is pushed out of a
// full queue.
const QString NoAnswer = QStringLiteral("终端无应答");

} // namespace

// State of one connection, owned by m_sessions and referred to by raw pointer from the framing
// callbacks.
struct Jt808Gateway::Session {
    quint64 connection = 0;
    QString peer;
    Jt808Framing framing;
    // Both edition and protocolVersion follow the header of the latest handled frame, so replies
    // use the form the terminal last sent.
    Jt808Edition edition = Jt808Edition::V2013;
    quint8 protocolVersion = 1;
    // As the terminal sends it, for the headers of the answers.
    QString phone;
    qint64 vehicleId = 0;
    // Only set by a valid authentication; until then only routes marked beforeAuthentication are
    // served.
    bool authenticated = false;
    // Set when the connection is closed; the record goes once no call is running on it.
    bool closed = false;
    // Keeps a terminal that retries after refusal from writing a log line each time.
    bool refusalLogged = false;
    // Serial of the next frame this side sends; it wraps at 65535 as a quint16.
    quint16 nextSerial = 0;
    // Counted by fail() and reset to zero when authentication succeeds.
    int failures = 0;
    // Cumulative over the whole connection, not per gap.
    qsizetype droppedBytes = 0;
    QDateTime openedAt;
    QDateTime lastHeard;
    // The alarm flags of the newest report.
    quint32 alarm = 0;
    std::optional<Partial> partial;
    std::vector<Jt808PendingCommand> pending;
};

// beforeAuthentication marks the messages accepted from a connection that has not authenticated
// yet.
struct Jt808Gateway::Route {
    quint16 messageId;
    Handle handle;
    bool beforeAuthentication;
};

Jt808Gateway::Jt808Gateway(Storage& storage, const Clock& clock, QList<Jt808Vehicle> vehicles, Jt808Events& events, Options options,
                           QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_events(events)
    , m_options(options)
    , m_codes(storage)
    , m_sockets(options.sockets,
                {[this](quint64 connection, const QString& peer) { opened(connection, peer); },
                 [this](quint64 connection, QByteArrayView data) { received(connection, data); },
                 [this](quint64 connection, const QString& why) { closed(connection, why); }})
    , m_sweep(new QTimer(this))
{
    // Vehicles with an empty phone key are left out, so no terminal can register for them.
    for (Jt808Vehicle& vehicle : vehicles) {
        if (!vehicle.phoneKey.isEmpty()) {
            m_vehicles.insert(vehicle.phoneKey, std::move(vehicle));
        }
    }
    // The sweep runs at a quarter of the shortest timeout, held between 10 ms and 1 s; e.g.
    // timeouts of 10000, 60000, 30000 and 20000 ms give 2500, bounded to 1000, while a shortest of
    // 20 ms gives 5, raised to 10.
    const int shortest = std::min({options.authenticationTimeoutMs, options.idleTimeoutMs, options.reassemblyTimeoutMs, options.answerTimeoutMs});
    m_sweep->setInterval(qBound(10, shortest / 4, 1000));
    connect(m_sweep, &QTimer::timeout, this, &Jt808Gateway::sweep);
}

Jt808Gateway::~Jt808Gateway() = default;

bool Jt808Gateway::listen(const QHostAddress& address, quint16 port)
{
    if (!m_sockets.listen(address, port)) {
        return false;
    }
    // Timeouts are only checked once the gateway is listening.
    m_sweep->start();
    return true;
}

quint16 Jt808Gateway::port() const
{
    return m_sockets.port();
}

void Jt808Gateway::log(const QString& line) const
{
    LogLine(u"gpsserver: "_qs + line);
}

const Jt808Gateway::Route* Jt808Gateway::routeOf(quint16 messageId)
{
    // Heartbeat, registration and authentication are the only messages allowed before
    // authentication; 0x0201 and 0x0500 share one handler that differs by the id.
    static constexpr Route Routes[] = {
        {Jt808Id::Registration, &Jt808Gateway::registration, true},
        {Jt808Id::Authentication, &Jt808Gateway::authentication, true},
        {Jt808Id::Heartbeat, &Jt808Gateway::heartbeat, true},
        {Jt808Id::Deregistration, &Jt808Gateway::deregistration, false},
        {Jt808Id::TerminalResponse, &Jt808Gateway::terminalResponse, false},
        {Jt808Id::Location, &Jt808Gateway::location, false},
        {Jt808Id::LocationAnswer, &Jt808Gateway::locationAnswer, false},
        {Jt808Id::ControlAnswer, &Jt808Gateway::locationAnswer, false},
        {Jt808Id::LocationBatch, &Jt808Gateway::batch, false},
    };
    const auto found = std::find_if(std::begin(Routes), std::end(Routes), [messageId](const Route& route) { return route.messageId == messageId; });
    return found == std::end(Routes) ? nullptr : found;
}

// A new session starts unauthenticated; openedAt starts the authentication timeout and lastHeard
// the idle timeout.
void Jt808Gateway::opened(quint64 connection, const QString& peer)
{
    auto session = std::make_unique<Session>();
    Session* held = session.get();
    held->connection = connection;
    held->peer = peer;
    held->openedAt = held->lastHeard = m_clock.now();
    // Capturing the raw pointer is sound only because close() defers erasing the record until the
    // current call has returned.
    held->framing.onFrame = [this, held](QByteArrayView escaped) { frame(*held, escaped); };
    // Bytes outside any frame add up over the connection, and passing maxDroppedBytes closes it.
    held->framing.onDropped = [this, held](qsizetype count) {
        held->droppedBytes += count;
        if (held->droppedBytes > m_options.maxDroppedBytes) {
            close(*held, QStringLiteral("%1 bytes that belong to no frame").arg(held->droppedBytes));
        }
    };
    m_sessions.emplace(connection, std::move(session));
}

void Jt808Gateway::received(quint64 connection, QByteArrayView data)
{
    const auto found = m_sessions.find(connection);
    // Data arriving after close() is ignored, as the record may still exist until its deferred
    // erase.
    if (found != m_sessions.end() && !found->second->closed) {
        found->second->framing.append(data);
    }
}

void Jt808Gateway::closed(quint64 connection, const QString& why)
{
    const auto found = m_sessions.find(connection);
    if (found != m_sessions.end()) {
        close(*found->second, why);
    }
}

void Jt808Gateway::close(Session& session, const QString& why)
{
    // closed is set before anything else, so a second close from a callback or the socket layer
    // does nothing.
    if (session.closed) {
        return;
    }
    session.closed = true;
    m_sockets.close(session.connection);
    log(QStringLiteral("JT/T 808 terminal %1 from %2 gone: %3").arg(session.phone.isEmpty() ? QStringLiteral("?") : session.phone, session.peer, why));
    // The vehicle mapping is removed only while it still names this connection, so closing an old
    // connection does not unbind a newer one.
    if (session.authenticated && m_byVehicle.value(session.vehicleId) == session.connection) {
        m_byVehicle.remove(session.vehicleId);
    }
    // Every command still waiting is reported to its seat as unanswered and failed.
    for (const Jt808PendingCommand& pending : session.pending) {
        m_events.terminalAnswer(pending.seat, session.vehicleId, pending.scribe, NoAnswer, true);
    }
    session.pending.clear();
    // Erasing later keeps the Session alive for callers still on the stack, such as framing
    // callbacks or the sweep loop over m_sessions.
    QTimer::singleShot(0, this, [this, connection = session.connection] { m_sessions.erase(connection); });
}

void Jt808Gateway::fail(Session& session, const QString& why)
{
    // A connection is allowed maxFailures failures; the next one closes it, e.g. with a limit of 3
    // the fourth failure closes.
    if (++session.failures > m_options.maxFailures) {
        close(session, QStringLiteral("%1 failures, the last: %2").arg(session.failures).arg(why));
    }
}

void Jt808Gateway::frame(Session& session, QByteArrayView escaped)
{
    if (session.closed) {
        return;
    }
    // The decoded frame goes into a member buffer reused across frames rather than a new local
    // each time.
    Jt808Frame& received = m_frame;
    if (const QString error = DecodeJt808Frame(escaped, received); !error.isEmpty()) {
        fail(session, error);
        return;
    }
    // Only a frame that decodes counts as hearing from the terminal for the idle timeout.
    session.lastHeard = m_clock.now();
    // After authentication, a frame whose header carries another phone is refused and counts as a
    // failure.
    if (session.authenticated && Jt808PhoneKey(received.header.phone) != Jt808PhoneKey(session.phone)) {
        respond(session, received, Jt808Result::Failure);
        fail(session, QStringLiteral("a message of terminal %1").arg(received.header.phone));
        return;
    }
    // A package that does not complete its message stops here; only whole messages reach the
    // handlers.
    if (!reassemble(session, received)) {
        return;
    }
    handle(session, received);
}

bool Jt808Gateway::reassemble(Session& session, Jt808Frame& frame)
{
    const Jt808Header& header = frame.header;
    if (!header.subPackaged()) {
        return true;
    }
    // Checked before any storage is allocated, since the vectors below are sized by packageCount.
    if (header.packageCount > m_options.maxPackages) {
        respond(session, frame, Jt808Result::MessageError);
        fail(session, QStringLiteral("a message in %1 packages").arg(header.packageCount));
        return false;
    }
    // A package of another message or another count means the earlier message is abandoned and
    // logged with how many of its packages came.
    if (session.partial && (session.partial->messageId != header.messageId || session.partial->count != header.packageCount)) {
        log(QStringLiteral("JT/T 808 terminal %1: message %2 dropped, %3 of %4 packages came")
                .arg(session.phone, hex(session.partial->messageId))
                .arg(session.partial->filled)
                .arg(session.partial->count));
        session.partial.reset();
    }
    if (!session.partial) {
        session.partial = Partial{header.messageId, header.packageCount, 0, 0, std::vector<QByteArray>(header.packageCount),
                                  std::vector<bool>(header.packageCount), m_clock.now()};
    }
    Partial& partial = *session.partial;
    // Package indexes start at 1 in the header, so package 3 goes to slot 2.
    const size_t index = header.packageIndex - 1u;
    // A repeated package replaces its earlier body, so bytes adds only the difference; e.g. a
    // resent 100-byte part over an 80-byte one adds 20.
    partial.bytes += frame.body.size() - partial.parts[index].size();
    partial.parts[index] = frame.body;
    if (!partial.got[index]) {
        partial.got[index] = true;
        ++partial.filled;
    }
    if (partial.bytes > m_options.maxReassembled) {
        session.partial.reset();
        respond(session, frame, Jt808Result::MessageError);
        fail(session, QStringLiteral("a message of more than %1 bytes").arg(m_options.maxReassembled));
        return false;
    }
    // Each package that does not complete the message gets its own success response.
    if (partial.filled < partial.count) {
        respond(session, frame, Jt808Result::Success);
        return false;
    }
    QByteArray whole;
    whole.reserve(partial.bytes);
    for (const QByteArray& part : partial.parts) {
        whole.append(part);
    }
    // The frame leaves as if it had come unsplit: the joined body, with package count and index
    // cleared.
    frame.body = whole;
    frame.header.packageCount = 0;
    frame.header.packageIndex = 0;
    session.partial.reset();
    return true;
}

void Jt808Gateway::handle(Session& session, const Jt808Frame& frame)
{
    session.edition = frame.header.edition;
    session.protocolVersion = frame.header.protocolVersion;
    const Route* route = routeOf(frame.header.messageId);
    // Unknown message ids and any encrypted body get the Unsupported result and do not count as
    // failures.
    if (route == nullptr || frame.header.encryption != 0) {
        respond(session, frame, Jt808Result::Unsupported);
        return;
    }
    if (!session.authenticated && !route->beforeAuthentication) {
        respond(session, frame, Jt808Result::Failure);
        fail(session, QStringLiteral("message %1 before authentication").arg(hex(frame.header.messageId)));
        return;
    }
    (this->*route->handle)(session, frame);
}

bool Jt808Gateway::send(Session& session, quint16 messageId, const QByteArray& body)
{
    Jt808Header header;
    header.messageId = messageId;
    header.edition = session.edition;
    header.protocolVersion = session.protocolVersion;
    header.phone = session.phone;
    // The serial is taken even when the session is closed and nothing is sent.
    header.serial = session.nextSerial++;
    return !session.closed && m_sockets.send(session.connection, EncodeJt808Frame(header, body));
}

void Jt808Gateway::respond(Session& session, const Jt808Frame& frame, quint8 result)
{
    // A terminal answered before registering or authenticating still gets its own phone in the
    // reply header.
    if (session.phone.isEmpty()) {
        session.phone = frame.header.phone;
    }
    // The general response echoes the received frame's serial and message id, so the terminal can
    // match it.
    send(session, Jt808Id::PlatformResponse, Jt808GeneralResponseBody({frame.header.serial, frame.header.messageId, result}));
}

template <typename T>
std::optional<T> Jt808Gateway::readable(Session& session, const Jt808Frame& frame, Jt808Read<T> read)
{
    // A body that does not parse gets MessageError and counts as a failure; the handler then
    // returns without acting.
    if (!read.ok()) {
        respond(session, frame, Jt808Result::MessageError);
        fail(session, read.error);
        return std::nullopt;
    }
    return std::move(read.value);
}

void Jt808Gateway::registration(Session& session, const Jt808Frame& frame)
{
    const std::optional<Jt808Registration> registration = readable(session, frame, ReadJt808Registration(frame.body, frame.header.edition));
    if (!registration) {
        return;
    }
    session.phone = frame.header.phone;
    const QString key = Jt808PhoneKey(frame.header.phone).toString();
    const auto vehicle = m_vehicles.constFind(key);
    // The plate is compared, ignoring case, only when both a plate colour and a plate are given;
    // otherwise a known phone alone is enough.
    const bool platePresented = registration->plateColour != 0 && !registration->plate.isEmpty();
    const quint8 result = vehicle == m_vehicles.cend() ? Jt808Registered::NoSuchTerminal
        : platePresented && registration->plate.compare(vehicle->plate, Qt::CaseInsensitive) != 0 ? Jt808Registered::NoSuchVehicle
                                                                                               : Jt808Registered::Success;
    Jt808RegistrationResponse response{frame.header.serial, result, {}};
    if (result != Jt808Registered::Success) {
        if (!std::exchange(session.refusalLogged, true)) {
            log(QStringLiteral("JT/T 808 terminal %1 from %2 refused: %3").arg(session.phone, session.peer,
                result == Jt808Registered::NoSuchTerminal ? QStringLiteral("no vehicle has this SIM number")
                                                          : QStringLiteral("plate %1 is not the vehicle's").arg(registration->plate)));
        }
        send(session, Jt808Id::RegistrationResponse, Jt808RegistrationResponseBody(response));
        fail(session, QStringLiteral("registration refused"));
        return;
    }
    try {
        response.authenticationCode = m_codes.issue(key, vehicle->id, m_clock.now());
    } catch (const StorageError& error) {
        log(QStringLiteral("JT/T 808 terminal %1: the code is not stored: %2").arg(session.phone, QString::fromLocal8Bit(error.what())));
        respond(session, frame, Jt808Result::Failure);
        return;
    }
    send(session, Jt808Id::RegistrationResponse, Jt808RegistrationResponseBody(response));
    log(QStringLiteral("JT/T 808 terminal %1 registered for %2").arg(session.phone, vehicle->plate));
}

void Jt808Gateway::authentication(Session& session, const Jt808Frame& frame)
{
    const std::optional<Jt808Authentication> authentication =
        readable(session, frame, ReadJt808Authentication(frame.body, frame.header.edition));
    if (!authentication) {
        return;
    }
    session.phone = frame.header.phone;
    const QString key = Jt808PhoneKey(frame.header.phone).toString();
    const auto vehicle = m_vehicles.constFind(key);
    bool valid = false;
    try {
        // A storage error leaves valid false, so it is refused like a wrong code.
        valid = vehicle != m_vehicles.cend() && m_codes.check(key, authentication->code);
    } catch (const StorageError& error) {
        log(QStringLiteral("JT/T 808 terminal %1: the code is not read: %2").arg(session.phone, QString::fromLocal8Bit(error.what())));
    }
    if (!valid) {
        if (!std::exchange(session.refusalLogged, true)) {
            log(QStringLiteral("JT/T 808 terminal %1 from %2: authentication refused").arg(session.phone, session.peer));
        }
        respond(session, frame, Jt808Result::Failure);
        fail(session, QStringLiteral("authentication refused"));
        return;
    }
    const qint64 vehicleId = vehicle->id;
    // A vehicle already bound to another connection has that one closed, so at most one live
    // session per vehicle is in m_byVehicle.
    if (const auto earlier = m_byVehicle.constFind(vehicleId); earlier != m_byVehicle.cend() && *earlier != session.connection) {
        if (const auto old = m_sessions.find(*earlier); old != m_sessions.end()) {
            close(*old->second, QStringLiteral("replaced by a new connection from %1").arg(session.peer));
        }
    }
    session.authenticated = true;
    session.vehicleId = vehicleId;
    session.failures = 0;
    m_byVehicle.insert(vehicleId, session.connection);
    // An entry in m_newest marks the vehicle as served by this gateway; an existing newest time is
    // kept across reconnections.
    if (!m_newest.contains(vehicleId)) {
        m_newest.insert(vehicleId, std::nullopt);
    }
    respond(session, frame, Jt808Result::Success);
    log(QStringLiteral("JT/T 808 terminal %1 (%2) authenticated from %3").arg(session.phone, vehicle->plate, session.peer));
    m_events.terminalOnline(vehicleId);
}

void Jt808Gateway::heartbeat(Session& session, const Jt808Frame& frame)
{
    respond(session, frame, Jt808Result::Success);
}

void Jt808Gateway::deregistration(Session& session, const Jt808Frame& frame)
{
    // The code is revoked first; if that fails the terminal gets a failure and the connection
    // stays open.
    try {
        m_codes.revoke(Jt808PhoneKey(session.phone).toString());
    } catch (const StorageError& error) {
        log(QStringLiteral("JT/T 808 terminal %1: the code is not revoked: %2").arg(session.phone, QString::fromLocal8Bit(error.what())));
        respond(session, frame, Jt808Result::Failure);
        return;
    }
    respond(session, frame, Jt808Result::Success);
    // The success response is sent before closing, while the socket still accepts it.
    close(session, QStringLiteral("deregistered"));
}

void Jt808Gateway::location(Session& session, const Jt808Frame& frame)
{
    std::optional<Jt808Location> location = readable(session, frame, ReadJt808Location(frame.body));
    if (!location) {
        return;
    }
    respond(session, frame, Jt808Result::Success);
    positions(session, {std::move(*location)}, true);
}

// 0x0201 and 0x0500: the position, and the answer to the query or control that asked for it.
void Jt808Gateway::locationAnswer(Session& session, const Jt808Frame& frame)
{
    const std::optional<Jt808LocationAnswer> answer = readable(session, frame, ReadJt808LocationAnswer(frame.body));
    if (!answer) {
        return;
    }
    respond(session, frame, Jt808Result::Success);
    positions(session, {answer->location}, true);
    // The id of the command this answer belongs to: 0x0201 answers a location query, 0x0500 a
    // vehicle control.
    const quint16 asked = frame.header.messageId == Jt808Id::LocationAnswer ? Jt808Id::LocationQuery : Jt808Id::VehicleControl;
    if (const std::optional<Jt808PendingCommand> pending = answered(session, answer->serial, asked)) {
        m_events.terminalAnswer(pending->seat, session.vehicleId, pending->scribe, pending->done, false);
    }
}

void Jt808Gateway::batch(Session& session, const Jt808Frame& frame)
{
    std::optional<Jt808LocationBatch> batch = readable(session, frame, ReadJt808LocationBatch(frame.body));
    if (!batch) {
        return;
    }
    respond(session, frame, Jt808Result::Success);
    // Only a normal batch may give the live position; a batch of the other type carries stored
    // fixes.
    positions(session, std::move(batch->locations), batch->type == Jt808LocationBatch::Normal);
}

void Jt808Gateway::terminalResponse(Session& session, const Jt808Frame& frame)
{
    // A terminal's response is not answered, and a body that does not parse only counts as a
    // failure.
    const Jt808Read<Jt808GeneralResponse> read = ReadJt808GeneralResponse(frame.body);
    if (!read.ok()) {
        fail(session, read.error);
        return;
    }
    if (const std::optional<Jt808PendingCommand> pending = answered(session, read.value.serial, read.value.messageId)) {
        // A non-success result reaches the seat as refusal text and marked failed; a success
        // reaches it with the command's done text.
        const bool failed = read.value.result != Jt808Result::Success;
        m_events.terminalAnswer(pending->seat, session.vehicleId, pending->scribe, failed ? refusalText(read.value.result) : pending->done,
                                failed);
    }
}

void Jt808Gateway::positions(Session& session, QList<Jt808Location> fixes, bool mayBeLive)
{
    if (fixes.isEmpty()) {
        return;
    }
    // Fixes are put in time order, equal times keeping their order, so the newest time only moves
    // forward inside the loop.
    std::stable_sort(fixes.begin(), fixes.end(), [](const Jt808Location& a, const Jt808Location& b) { return a.time < b.time; });
    std::optional<qint64>& newest = m_newest[session.vehicleId];
    QList<std::pair<qsizetype, const Jt808AlarmKind*>> alarms;
    qsizetype live = -1;
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        // A fix older than the newest already seen raises no alarm and cannot be live, though it
        // is still passed on below.
        if (newest && fixes[i].time < *newest) {
            continue;
        }
        // e.g. newest 100 and fixes at 90, 110 and 120: 90 is skipped, newest ends at 120 and live
        // is index 2 when mayBeLive is set.
        newest = fixes[i].time;
        // Alarms are worked out from the flags of the previous accepted fix against this one, so a
        // bit already on is not raised again.
        for (const Jt808AlarmKind* kind : RaisedJt808Alarms(session.alarm, fixes[i].alarm)) {
            alarms.append({i, kind});
        }
        session.alarm = fixes[i].alarm;
        if (mayBeLive) {
            live = i;
        }
    }
    // All fixes go out together first, then each raised alarm with the fix that raised it.
    m_events.terminalPositions(session.vehicleId, fixes, live < 0 ? nullptr : &std::as_const(fixes)[live]);
    for (const auto& [index, kind] : alarms) {
        m_events.terminalAlarm(session.vehicleId, fixes[index], *kind);
    }
}

std::optional<Jt808PendingCommand> Jt808Gateway::answered(Session& session, quint16 serial, quint16 messageId)
{
    // A command is matched only when both the serial and the message id agree, and the match is
    // removed so it is answered once.
    const auto found = std::find_if(session.pending.begin(), session.pending.end(), [&](const Jt808PendingCommand& pending) {
        return pending.serial == serial && pending.messageId == messageId;
    });
    if (found == session.pending.end()) {
        return std::nullopt;
    }
    Jt808PendingCommand pending = std::move(*found);
    session.pending.erase(found);
    return pending;
}

Jt808Gateway::Session* Jt808Gateway::sessionOf(qint64 vehicleId)
{
    // Returns null for a vehicle with no bound connection or whose session is already closed.
    const auto connection = m_byVehicle.constFind(vehicleId);
    if (connection == m_byVehicle.cend()) {
        return nullptr;
    }
    const auto found = m_sessions.find(*connection);
    return found == m_sessions.end() || found->second->closed ? nullptr : found->second.get();
}

bool Jt808Gateway::handles(qint64 vehicleId) const
{
    // True once the vehicle has authenticated here; the entry is added at first authentication and
    // is not removed in this file.
    return m_newest.contains(vehicleId);
}

Jt808Gateway::Sent Jt808Gateway::command(quint64 seat, qint64 vehicleId, const CommandPayload& payload)
{
    Session* session = sessionOf(vehicleId);
    if (session == nullptr) {
        return Sent::Offline;
    }
    const std::optional<Jt808Command> translated = TranslateJt808Command(payload, session->edition);
    if (!translated) {
        return Sent::Unreadable;
    }
    // When the queue of waiting commands is full, the oldest is dropped and reported to its seat
    // as unanswered.
    if (qsizetype(session->pending.size()) >= m_options.maxPendingCommands) {
        const Jt808PendingCommand oldest = session->pending.front();
        session->pending.erase(session->pending.begin());
        m_events.terminalAnswer(oldest.seat, vehicleId, oldest.scribe, NoAnswer, true);
    }
    // Read before send(), which advances nextSerial, so the pending entry holds the serial
    // actually sent.
    const quint16 serial = session->nextSerial;
    if (!send(*session, translated->messageId, translated->body)) {
        return Sent::Offline;
    }
    session->pending.push_back({serial, translated->messageId, seat, translated->scribe, translated->done, m_clock.now()});
    return Sent::Sent;
}

void Jt808Gateway::alarmHandled(qint64 vehicleId)
{
    Session* session = sessionOf(vehicleId);
    // A confirmation is sent only while the newest report has the emergency bit on; it carries
    // serial 0 and the reported bits that can be confirmed.
    if (session != nullptr && (session->alarm & Jt808Alarm::Emergency) != 0) {
        send(*session, Jt808Id::AlarmConfirmation, Jt808AlarmConfirmationBody({0, session->alarm & Jt808Alarm::Confirmable}));
    }
}

void Jt808Gateway::sweep()
{
    const QDateTime now = m_clock.now();
    // Closing inside this loop is allowed because records are erased later, not here.
    for (const auto& [connection, held] : m_sessions) {
        Session& session = *held;
        if (session.closed) {
            continue;
        }
        // Checks run in order and a session closed by one skips the others; an unauthenticated
        // session is closed once it has been open longer than the limit.
        if (!session.authenticated && session.openedAt.msecsTo(now) > m_options.authenticationTimeoutMs) {
            close(session, QStringLiteral("not authenticated in time"));
            continue;
        }
        if (session.lastHeard.msecsTo(now) > m_options.idleTimeoutMs) {
            close(session, QStringLiteral("silent for %1 s").arg(session.lastHeard.secsTo(now)));
            continue;
        }
        // A message not completed in time is dropped and logged, but the connection stays open.
        if (session.partial && session.partial->started.msecsTo(now) > m_options.reassemblyTimeoutMs) {
            log(QStringLiteral("JT/T 808 terminal %1: message %2 dropped, %3 of %4 packages came in time")
                    .arg(session.phone, hex(session.partial->messageId))
                    .arg(session.partial->filled)
                    .arg(session.partial->count));
            session.partial.reset();
        }
        // Commands are appended in send order, so the loop stops at the first one still within
        // time.
        while (!session.pending.empty() && session.pending.front().sentAt.msecsTo(now) > m_options.answerTimeoutMs) {
            const Jt808PendingCommand late = session.pending.front();
            session.pending.erase(session.pending.begin());
            m_events.terminalAnswer(late.seat, session.vehicleId, late.scribe, NoAnswer, true);
        }
    }
}
