#include "gpsserver.h"

#include "base64.h"
#include "clock.h"
#include "commafields.h"
#include "commatext.h"
#include "datetimetext.h"
#include "gbk.h"
#include "linkencoder.h"
#include "linkframing.h"
#include "passwords.h"
#include "textutil.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

// Results of terminal commands as the client names them.
enum ResultCode { Forwarded = 0, Offline = 2, NotValid = 3, Sent = 6, PrivacyCancelled = 11, PrivacyEntered = 12, SmsAccepted = 13 };

// Business message sub types (main type 5) by what they carry.
constexpr int NoteSubType = 3;
constexpr int AlarmHandlingSubType = 7;
constexpr int OwnerMessageSubType = 10;

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QByteArray businessLine(int subType, const QString& terminal, int operateType, const QString& content, const QString& scribe)
{
    return LinkEncoder::PayloadLine(5, subType,
                                    QStringList{CommaField(terminal), QString::number(operateType), CommaField(content),
                                                CommaField(scribe)}
                                        .join(u','));
}

void log(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString peerOf(const QTcpSocket& socket)
{
    return socket.peerAddress().toString() + u':' + QString::number(socket.peerPort());
}

} // namespace

struct GpsServer::Client {
    QTcpSocket* socket = nullptr;
    LinkFraming framing;
    // Set when the client is dropped; the record goes once no call is running on it.
    bool dropped = false;
    int garbage = 0;
    QDateTime secondStart;
    int linesThisSecond = 0;
    bool loggedOn = false;
    ClientSession session;
    QSet<qint64> vehicles;
    QSet<qint64> muted;
};

GpsServer::GpsServer(Storage& storage, const Clock& clock, FleetSimulator& fleet, Options options, QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_clock(clock)
    , m_fleet(fleet)
    , m_options(options)
    , m_recorder(storage)
    , m_sessions(storage, clock)
    , m_catalogue(storage, m_sessions)
    , m_listener(new QTcpServer(this))
{
    connect(m_listener, &QTcpServer::newConnection, this, &GpsServer::accept);
}

GpsServer::~GpsServer() = default;

bool GpsServer::listen(const QHostAddress& address, quint16 port)
{
    return m_listener->listen(address, port);
}

quint16 GpsServer::port() const
{
    return m_listener->serverPort();
}

GpsServer::Client* GpsServer::find(QObject* socket)
{
    for (const std::unique_ptr<Client>& client : m_clients) {
        if (client->socket == socket && !client->dropped) {
            return client.get();
        }
    }
    return nullptr;
}

void GpsServer::accept()
{
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        if (int(m_clients.size()) >= m_options.maxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto accepted = std::make_unique<Client>();
        Client* client = accepted.get();
        client->socket = socket;
        client->framing.onLine = [this, client](QByteArrayView body) { dispatch(*client, body); };
        client->framing.onStray = [this, client](QByteArrayView) { garbage(*client); };
        client->framing.onOverflow = [this, client](QByteArrayView) { drop(*client); };
        m_clients.push_back(std::move(accepted));
        // Both connections go when the client is dropped, before its record does.
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { receive(*client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, client] { drop(*client); });
    }
}

void GpsServer::receive(Client& client)
{
    while (!client.dropped && client.socket->bytesAvailable() > 0) {
        client.framing.append(client.socket->read(64 * 1024));
    }
}

void GpsServer::drop(Client& client)
{
    if (client.dropped) {
        return;
    }
    client.dropped = true;
    client.loggedOn = false;
    for (auto it = m_handledBy.begin(); it != m_handledBy.end();) {
        it = it.value() == &client ? m_handledBy.erase(it) : std::next(it);
    }
    client.socket->disconnect(this);
    client.socket->abort();
    client.socket->deleteLater();
    QTimer::singleShot(0, this, [this, gone = &client] {
        std::erase_if(m_clients, [gone](const std::unique_ptr<Client>& held) { return held.get() == gone; });
    });
}

void GpsServer::garbage(Client& client)
{
    if (++client.garbage > m_options.garbageLimit) {
        log(QStringLiteral("gpsserver: dropping %1 for garbage").arg(peerOf(*client.socket)));
        drop(client);
    }
}

void GpsServer::send(Client& client, const QByteArray& line)
{
    if (client.dropped) {
        return;
    }
    if (client.socket->bytesToWrite() + line.size() > m_options.maxSendQueue) {
        log(QStringLiteral("gpsserver: dropping %1, it does not read").arg(peerOf(*client.socket)));
        drop(client);
        return;
    }
    client.socket->write(line);
}

void GpsServer::dispatch(Client& client, QByteArrayView body)
{
    const QDateTime now = m_clock.now();
    if (!client.secondStart.isValid() || client.secondStart.msecsTo(now) >= 1000) {
        client.secondStart = now;
        client.linesThisSecond = 0;
    }
    if (client.dropped || ++client.linesThisSecond > m_options.maxLinesPerSecond) {
        log(QStringLiteral("gpsserver: dropping %1 for flooding").arg(peerOf(*client.socket)));
        drop(client);
        return;
    }
    const CommaFields line(body);
    const std::optional<int> mainType = ParseInteger(line[1]);
    const std::optional<int> subType = ParseInteger(line[2]);
    QByteArray payload;
    const auto known = [](const std::optional<int>& value) { return value && *value >= 0 && *value < 1000; };
    if (!known(mainType) || !known(subType) || !Base64::decode(line[3], payload)) {
        garbage(client);
        return;
    }
    const QString text = Gbk::decode(payload);
    const QStringList fields = SplitCommaText(text);
    if (*mainType == 0 && *subType == 0) {
        logOn(client, fields);
        return;
    }
    if (!client.loggedOn) {
        garbage(client);
        return;
    }
    switch (*mainType * 1000 + *subType) {
    case 5:
        send(client, LinkEncoder::PayloadLine(0, 5, u"0"_qs));
        return;
    case 2001:
        command(client, fields);
        return;
    case 7001:
    case 7002:
        alarmOperation(client, *subType, fields);
        return;
    case 7009:
        // The message is all of the text after the terminal number, blanks and commas included.
        ownerMessage(client, fields.value(0), text.mid(text.indexOf(u',') + 1));
        return;
    case 7010:
        result(client, fields.value(0), fields.value(1) == u"0" ? PrivacyCancelled : PrivacyEntered);
        return;
    case 7011:
        result(client, fields.value(0), SmsAccepted);
        return;
    case 7099:
    case 10100:
        return;
    case 7101:
        statementOrNote(client, fields);
        return;
    default:
        garbage(client);
        return;
    }
}

void GpsServer::logOn(Client& client, const QStringList& fields)
{
    const QString name = fields.value(0);
    const ResultSet rows = m_storage.selectFrom(FleetTable(u"UserInfo"), QStringLiteral("WHERE t.User_Name=?"), {name});
    const bool known = !rows.rows.isEmpty() && Passwords::verify(rows.value(0, u"User_Pwd").toString(), fields.value(1));
    if (!known || rows.value(0, u"IsForbidden").toLongLong() != 0) {
        client.loggedOn = false;
        send(client, LinkEncoder::PayloadLine(0, 3, known ? u"-1,0,用户已被禁用,-1"_qs : u"-1,0,用户名或密码错误,-1"_qs));
        return;
    }
    client.loggedOn = true;
    client.session.userName = name;
    client.session.scope = UserScope(rows.value(0, u"User_WatchRangeType").toString(), rows.value(0, u"User_RangerList").toString());
    client.vehicles.clear();
    for (const SimVehicle& vehicle : m_fleet.vehicles()) {
        if (client.session.scope.allowsVehicle(vehicle.id, vehicle.customerId)) {
            client.vehicles.insert(vehicle.id);
        }
    }
    const QString type = QString::number(rows.value(0, u"User_Type").toLongLong());
    send(client, LinkEncoder::PayloadLine(0, 1, QStringList{type, QString::number(client.vehicles.size()), u"登录成功"_qs, type}.join(u',')));
    log(QStringLiteral("gpsserver: %1 logged on from %2 with %3 vehicles").arg(name, peerOf(*client.socket)).arg(client.vehicles.size()));
}

void GpsServer::result(Client& client, const QString& terminal, int code)
{
    send(client, LinkEncoder::PayloadLine(2, 1, CommaField(terminal) + u',' + QString::number(code) + u','));
}

void GpsServer::command(Client& client, const QStringList& fields)
{
    const QString terminal = fields.value(0);
    SimVehicle* vehicle = m_fleet.byTerminal(terminal);
    if (vehicle == nullptr || !client.vehicles.contains(vehicle->id)) {
        result(client, terminal, NotValid);
        return;
    }
    if (vehicle->mode == SimVehicle::Mode::Silent) {
        result(client, terminal, Offline);
        return;
    }
    const QString code = fields.value(1);
    m_recorder.recordOperation(vehicle->id, terminal, 2, fields.mid(1).join(u','), u"指令"_qs, client.session.userName, m_clock.now());
    result(client, terminal, Forwarded);
    QTimer::singleShot(m_options.commandDelayMs, this, [this, socket = client.socket, terminal] {
        if (Client* still = find(socket)) {
            result(*still, terminal, Sent);
        }
    });
    if (code == u"67") {
        client.muted.insert(vehicle->id);
    } else if (code == u"0") {
        client.muted.remove(vehicle->id);
        if (const std::optional<SimFix> fix = m_fleet.reportNow(vehicle->id, m_clock.now())) {
            sendFix(*fix);
            m_recorder.recordFixes({*fix}, m_clock.now());
        }
    }
}

QList<GpsServer::Client*> GpsServer::seatsOf(qint64 vehicleId, const Client* except)
{
    QList<Client*> seats;
    for (const std::unique_ptr<Client>& client : m_clients) {
        if (client.get() != except && client->loggedOn && client->vehicles.contains(vehicleId)) {
            seats.append(client.get());
        }
    }
    return seats;
}

void GpsServer::alarmOperation(Client& client, int subType, const QStringList& fields)
{
    const SimVehicle* vehicle = m_fleet.byTerminal(fields.value(0));
    if (vehicle == nullptr || !client.vehicles.contains(vehicle->id)) {
        return;
    }
    const bool completed = subType == 2;
    const QString action = completed ? u"已完成报警处理"_qs
        : fields.value(1) == u"2"   ? u"已屏蔽报警%1小时"_qs.arg(fields.value(2))
                                    : u"已接警处理"_qs;
    const QString scribe = client.session.userName + action;
    if (completed) {
        m_handledBy.remove(vehicle->id);
    } else {
        m_handledBy.insert(vehicle->id, &client);
    }
    m_recorder.recordOperation(vehicle->id, vehicle->terminal, 7, completed ? u"1"_qs : u"0"_qs, scribe, client.session.userName,
                               m_clock.now());
    const QByteArray line = businessLine(AlarmHandlingSubType, vehicle->terminal, 7, completed ? u"1"_qs : u"0"_qs, scribe);
    for (Client* seat : seatsOf(vehicle->id, &client)) {
        send(*seat, line);
    }
}

void GpsServer::ownerMessage(Client& client, const QString& terminal, const QString& message)
{
    const SimVehicle* vehicle = m_fleet.byTerminal(terminal);
    if (vehicle == nullptr || !client.vehicles.contains(vehicle->id)) {
        return;
    }
    m_recorder.recordOperation(vehicle->id, vehicle->terminal, 8, u"1"_qs, message, client.session.userName, m_clock.now());
    const QByteArray line = businessLine(OwnerMessageSubType, vehicle->terminal, 8, u"1"_qs, message);
    for (Client* seat : seatsOf(vehicle->id, nullptr)) {
        send(*seat, line);
    }
}

void GpsServer::statementOrNote(Client& client, const QStringList& fields)
{
    QByteArray decoded;
    if (!Base64::decode(fields.value(1).toLatin1(), decoded)) {
        garbage(client);
        return;
    }
    const QString text = Gbk::decode(decoded);
    try {
        const StatementResult applied = m_catalogue.run(u"DSP_update_carinfo", StatementMode::Execute, text, &client.session);
        log(QStringLiteral("gpsserver: %1 ran %2 (%3 rows)").arg(client.session.userName, applied.statementId).arg(applied.rowsAffected));
        return;
    } catch (const StatementError&) {
        // Not a statement of the catalogue: an operation note for the other seats.
    }
    const QString terminal = SplitCommaText(text).value(0);
    const SimVehicle* vehicle = m_fleet.byTerminal(terminal);
    if (vehicle == nullptr || !client.vehicles.contains(vehicle->id)) {
        return;
    }
    m_recorder.recordOperation(vehicle->id, terminal, 3, text, u"操作记录"_qs, client.session.userName, m_clock.now());
    const QByteArray line = businessLine(NoteSubType, terminal, 3, text, u"操作记录"_qs);
    for (Client* seat : seatsOf(vehicle->id, &client)) {
        send(*seat, line);
    }
}

void GpsServer::sendFix(const SimFix& fix, Client* only)
{
    const QByteArray line = LinkEncoder::PayloadLine(
        5, 0,
        QStringList{CommaField(fix.vehicle->terminal), fix.valid ? u"1"_qs : u"0"_qs, number(fix.latitude, 6),
                    number(fix.longitude, 6), number(fix.speed, 1), QString::number(fix.direction), CommaField(fix.detail),
                    DateTimeText::formatDateTime(fix.gpsTime), CommaField(fix.status)}
            .join(u','));
    for (const std::unique_ptr<Client>& client : m_clients) {
        if ((only == nullptr || only == client.get()) && client->loggedOn && client->vehicles.contains(fix.vehicle->id)
            && !client->muted.contains(fix.vehicle->id)) {
            send(*client, line);
        }
    }
}

void GpsServer::step(double elapsedSeconds)
{
    const QDateTime now = m_clock.now();
    const QList<SimFix> fixes = m_fleet.advance(now);
    for (const SimFix& fix : fixes) {
        sendFix(fix);
    }
    m_recorder.recordFixes(fixes, now);
    for (const SimAlarm& alarm : m_fleet.alarms(now, elapsedSeconds)) {
        m_recorder.recordAlarm(alarm, now);
        const QString payloadTail = QStringList{u"1"_qs, number(alarm.vehicle->longitude, 6), number(alarm.vehicle->latitude, 6),
                                                number(alarm.speed, 1), QString::number(alarm.vehicle->heading),
                                                DateTimeText::formatDate(alarm.time.date()), DateTimeText::formatTime(alarm.time.time()),
                                                u"0"_qs, CommaField(alarm.name), CommaField(alarm.description)}
                                        .join(u',');
        const Client* handler = m_handledBy.value(alarm.vehicle->id);
        for (Client* seat : seatsOf(alarm.vehicle->id, nullptr)) {
            const int alarmClass = handler != nullptr && handler != seat ? 10 : alarm.alarmClass;
            send(*seat, LinkEncoder::PayloadLine(7, alarmClass, CommaField(alarm.vehicle->terminal) + u',' + payloadTail));
        }
    }
}
