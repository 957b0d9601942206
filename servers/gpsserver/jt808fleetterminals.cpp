#include "jt808fleetterminals.h"

#include "clock.h"
#include "fleetsimulator.h"
#include "jt808framing.h"
#include "jt808location.h"
#include "jt808messages.h"
#include "logline.h"

#include <QTcpSocket>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

constexpr int HeartbeatSeconds = 30;
constexpr int ReconnectMs = 2000;
// Reports with an alarm bit on before it goes off again; an emergency stays until confirmed.
constexpr int AlarmReports = 3;
// After this many live reports the terminal loses coverage for GapReports reports.
constexpr int ReportsBeforeGap = 3;
constexpr int GapReports = 4;
// Fixes a terminal keeps while it cannot send.
constexpr qsizetype MaxKept = 200;

} // namespace

// One simulated terminal, which owns its socket and framing; every callback refers to this object.
class Jt808FleetTerminals::Terminal {
public:
    Terminal(FleetSimulator& fleet, const Clock& clock, SimVehicle& vehicle, Jt808Edition edition, quint16 port)
        : m_fleet(fleet)
        , m_clock(clock)
        , m_vehicle(vehicle)
        , m_edition(edition)
        , m_port(port)
    {
        // Each complete frame found in the bytes read goes to receive.
        m_framing.onFrame = [this](QByteArrayView escaped) { receive(escaped); };
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { start(); });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_framing.append(m_socket.readAll()); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { lost(); });
        // An error that leaves the socket connected does not start a reconnect.
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
            if (m_socket.state() != QAbstractSocket::ConnectedState) {
                lost();
            }
        });
        // The terminal dials the gateway as soon as it is built.
        connectNow();
    }

    void report(const SimFix& fix)
    {
        Jt808Location location = locationOf(fix);
        // Alarm countdown: raise sets 3, and the fix is encoded before the decrement, so the first
        // three reports carry the alarm. The non-emergency bits are cleared after the third and
        // are missing from the fourth.
        if (m_alarmReports > 0 && --m_alarmReports == 0) {
            m_alarm &= Jt808Alarm::Emergency;
        }
        // The gap occurs once per connection. Reports 1 to 3 go out live and reports 4 to 7 are
        // kept. The 8th sends those four as a batch and then itself; after that m_gapReports stays
        // at 4 and no further gap starts.
        const bool inGap = m_liveReports >= ReportsBeforeGap && m_gapReports < GapReports;
        if (!m_authenticated || inGap) {
            // Only fixes kept during a gap count toward its length; fixes kept while
            // unauthenticated do not.
            m_gapReports += inGap ? 1 : 0;
            keep(std::move(location));
            return;
        }
        if (!m_kept.isEmpty()) {
            // Kept fixes are sent first as a blind-area batch, and std::exchange empties the list.
            send(Jt808Id::LocationBatch, Jt808LocationBatchBody({Jt808LocationBatch::BlindArea, std::exchange(m_kept, {})}));
        }
        ++m_liveReports;
        send(Jt808Id::Location, Jt808LocationBody(location));
    }

    void raise(int bit)
    {
        m_alarm |= 1u << bit;
        m_alarmReports = AlarmReports;
        // An immediate fix carries the new alarm at once; while unauthenticated nothing is sent,
        // and the bit rides on later reports.
        if (const std::optional<SimFix> fix = m_fleet.reportNow(m_vehicle.id, m_clock.now()); fix && m_authenticated) {
            send(Jt808Id::Location, Jt808LocationBody(locationOf(*fix)));
        }
    }

    void heartbeat()
    {
        // A heartbeat is sent only when nothing else has been sent for 30 seconds.
        if (m_authenticated && m_lastSent.secsTo(m_clock.now()) >= HeartbeatSeconds) {
            send(Jt808Id::Heartbeat, {});
        }
    }

private:
    void connectNow() { m_socket.connectToHost(QHostAddress::LocalHost, m_port); }

    void start()
    {
        // Each new connection starts with fresh gap counters.
        m_gapReports = 0;
        m_liveReports = 0;
        // A terminal without a code registers first; one with a code authenticates directly.
        if (m_code.isEmpty()) {
            Jt808Registration registration{44, 100, QStringLiteral("ORVA"), m_vehicle.model, QStringLiteral("T%1").arg(m_vehicle.id), 1,
                                           m_vehicle.plate};
            send(Jt808Id::Registration, Jt808RegistrationBody(registration, m_edition));
        } else {
            authenticate();
        }
    }

    void authenticate()
    {
        // Records the serial that send gives this frame, so that platformResponse can pick out the
        // answer to it.
        m_authenticationSerial = m_serial;
        // The second field is "86" followed by the id padded to 13 digits: vehicle 42 gives
        // 860000000000042.
        send(Jt808Id::Authentication, Jt808AuthenticationBody({m_code, QStringLiteral("86%1").arg(m_vehicle.id, 13, 10, QLatin1Char('0')),
                                                               QStringLiteral("ORVA-SIM 1.0")},
                                                              m_edition));
    }

    void lost()
    {
        // Both disconnected and errorOccurred can call lost for the same loss; this guard lets
        // only one reconnect be scheduled.
        if (m_reconnecting) {
            return;
        }
        m_reconnecting = true;
        m_authenticated = false;
        m_socket.abort();
        // The timer's context is the socket, so the reconnect is dropped if the terminal is
        // destroyed first.
        QTimer::singleShot(ReconnectMs, &m_socket, [this] {
            m_reconnecting = false;
            connectNow();
        });
    }

    void keep(Jt808Location location)
    {
        // At most MaxKept fixes are held; the oldest is dropped first.
        if (m_kept.size() >= MaxKept) {
            m_kept.removeFirst();
        }
        m_kept.append(std::move(location));
    }

    Jt808Location locationOf(const SimFix& fix) const
    {
        Jt808Location location;
        location.alarm = m_alarm;
        // The ignition reads on only while the vehicle is moving and its fuel is not cut.
        const bool running = m_vehicle.mode == SimVehicle::Mode::Moving && !m_vehicle.fuelCut;
        location.status = Jt808Status::Located | (running ? Jt808Status::AccOn : 0)
            | (m_vehicle.fuelCut ? Jt808Status::OilCut | Jt808Status::CircuitCut : 0) | (m_doorLocked ? Jt808Status::DoorLocked : 0);
        location.latitude = fix.latitude;
        location.longitude = fix.longitude;
        location.altitude = 20;
        // Rounded to one decimal place: 12.34 becomes 12.3.
        location.speed = std::round(fix.speed * 10) / 10;
        location.direction = fix.direction;
        location.time = fix.gpsTime.toMSecsSinceEpoch();
        location.mileage = std::round(fix.mileage * 10) / 10;
        // Fuel and satellites vary by vehicle: id 45 gives fuel 35 and 11 satellites.
        location.fuel = 30.0 + m_vehicle.id % 40;
        location.signalStrength = 24;
        location.satellites = quint8(8 + m_vehicle.id % 6);
        return location;
    }

    void send(quint16 messageId, const QByteArray& body)
    {
        Jt808Header header;
        header.messageId = messageId;
        header.edition = m_edition;
        header.phone = m_vehicle.sim;
        // The serial is 16 bits and wraps from 65535 to 0.
        header.serial = m_serial++;
        m_socket.write(EncodeJt808Frame(header, body));
        // Every frame sent, not only heartbeats, delays the next heartbeat.
        m_lastSent = m_clock.now();
    }

    void answer(const Jt808Frame& frame, quint8 result)
    {
        send(Jt808Id::TerminalResponse, Jt808GeneralResponseBody({frame.header.serial, frame.header.messageId, result}));
    }

    void locationAnswer(const Jt808Frame& frame, quint16 answerId)
    {
        // No answer is sent when the fleet gives no fix now.
        if (const std::optional<SimFix> fix = m_fleet.reportNow(m_vehicle.id, m_clock.now())) {
            send(answerId, Jt808LocationAnswerBody({frame.header.serial, locationOf(*fix)}));
        }
    }

    void receive(QByteArrayView escaped)
    {
        // A frame that fails to decode gets no answer at all.
        const Jt808Read<Jt808Frame> decoded = DecodeJt808Frame(escaped);
        if (!decoded.ok()) {
            return;
        }
        const Jt808Frame& frame = decoded.value;
        const QByteArrayView body = frame.body;
        switch (frame.header.messageId) {
        case Jt808Id::RegistrationResponse: registered(ReadJt808RegistrationResponse(body)); break;
        case Jt808Id::PlatformResponse: platformResponse(ReadJt808GeneralResponse(body)); break;
        case Jt808Id::LocationQuery: locationAnswer(frame, Jt808Id::LocationAnswer); break;
        case Jt808Id::VehicleControl: {
            const Jt808Read<Jt808DoorControl> control = ReadJt808DoorControl(body, m_edition);
            if (!control.ok()) {
                answer(frame, Jt808Result::MessageError);
                break;
            }
            // The door state then shows in the status bits of later locations.
            m_doorLocked = control.value.lock;
            locationAnswer(frame, Jt808Id::ControlAnswer);
            break;
        }
        case Jt808Id::TemporaryTracking: {
            const Jt808Read<Jt808Tracking> tracking = ReadJt808Tracking(body);
            if (tracking.ok()) {
                const int interval = tracking.value.interval;
                // The number of reports is the validity divided by the interval, so 60 seconds at
                // 10 seconds gives 6; interval 0 stops tracking.
                m_fleet.trackFor(m_vehicle.id, interval, interval > 0 ? int(tracking.value.validity / quint32(interval)) : 0, m_clock.now());
            }
            answer(frame, tracking.ok() ? Jt808Result::Success : Jt808Result::MessageError);
            break;
        }
        case Jt808Id::SetParameters: {
            const Jt808Read<QList<Jt808ParameterValue>> parameters = ReadJt808Parameters(body);
            for (const Jt808ParameterValue& parameter : parameters.value) {
                // Only a 4-byte report interval changes the fleet; other parameters, such as the
                // speed limit, are acknowledged without effect.
                if (parameter.id == Jt808Parameter::DefaultInterval && parameter.value.size() == 4) {
                    m_fleet.reportEvery(m_vehicle.id, int(Jt808Reader(parameter.value).dword("interval")), m_clock.now());
                }
            }
            answer(frame, parameters.ok() ? Jt808Result::Success : Jt808Result::MessageError);
            break;
        }
        case Jt808Id::AlarmConfirmation: {
            const Jt808Read<Jt808AlarmConfirmation> confirmation = ReadJt808AlarmConfirmation(body);
            // This clears the confirmed bits, including Emergency, which the report countdown
            // never clears.
            m_alarm &= ~confirmation.value.alarmTypes;
            answer(frame, confirmation.ok() ? Jt808Result::Success : Jt808Result::MessageError);
            break;
        }
        case Jt808Id::TextMessage: answer(frame, ReadJt808Text(body, m_edition).ok() ? Jt808Result::Success : Jt808Result::MessageError); break;
        default: answer(frame, Jt808Result::Unsupported); break;
        }
    }

    void registered(const Jt808Read<Jt808RegistrationResponse>& response)
    {
        // After a refusal the code stays empty, so the next connection registers again.
        if (!response.ok() || response.value.result != Jt808Registered::Success) {
            LogLine(QStringLiteral("gpsserver: simulated JT/T 808 terminal %1 not registered (%2)").arg(m_vehicle.sim).arg(response.value.result));
            return;
        }
        m_code = response.value.authenticationCode;
        authenticate();
    }

    void platformResponse(const Jt808Read<Jt808GeneralResponse>& response)
    {
        // Ignores every response except the answer to the latest authentication.
        if (!response.ok() || response.value.messageId != Jt808Id::Authentication || response.value.serial != m_authenticationSerial) {
            return;
        }
        if (response.value.result == Jt808Result::Success) {
            m_authenticated = true;
            return;
        }
        // The platform forgot the code: register anew.
        m_code.clear();
        // The terminal registers again on the same connection.
        start();
    }

    FleetSimulator& m_fleet;
    const Clock& m_clock;
    SimVehicle& m_vehicle;
    const Jt808Edition m_edition;
    const quint16 m_port;
    QTcpSocket m_socket;
    Jt808Framing m_framing;
    QString m_code;
    bool m_authenticated = false;
    bool m_reconnecting = false;
    quint16 m_serial = 0;
    quint16 m_authenticationSerial = 0;
    QDateTime m_lastSent;
    quint32 m_alarm = 0;
    int m_alarmReports = 0;
    bool m_doorLocked = false;
    int m_liveReports = 0;
    int m_gapReports = 0;
    QList<Jt808Location> m_kept;
};

Jt808FleetTerminals::Jt808FleetTerminals(FleetSimulator& fleet, const Clock& clock, quint16 gatewayPort, int count, QObject* parent)
    : QObject(parent)
    , m_fleet(fleet)
    , m_clock(clock)
    , m_heartbeats(new QTimer(this))
{
    for (const SimVehicle& listed : fleet.vehicles()) {
        // Stops after count terminals; later vehicles keep reporting without a terminal.
        if (int(m_terminals.size()) >= count) {
            break;
        }
        // byId returns the vehicle as mutable, so that viaJt808 can be set on it.
        SimVehicle* vehicle = fleet.byId(listed.id);
        if (!vehicle->model.startsWith(u"JT808") || vehicle->sim.isEmpty() || !IsSimulated(*vehicle)) {
            continue;
        }
        vehicle->viaJt808 = true;
        // Editions alternate: the first and third terminals use 2013, the second and fourth use
        // 2019.
        const Jt808Edition edition = m_terminals.size() % 2 == 0 ? Jt808Edition::V2013 : Jt808Edition::V2019;
        m_terminals.push_back(std::make_unique<Terminal>(fleet, clock, *vehicle, edition, gatewayPort));
        // m_byVehicle holds raw pointers to terminals owned by m_terminals.
        m_byVehicle.insert(vehicle->id, m_terminals.back().get());
    }
    connect(m_heartbeats, &QTimer::timeout, this, [this] {
        for (const std::unique_ptr<Terminal>& terminal : m_terminals) {
            terminal->heartbeat();
        }
    });
    // The timer ticks every 10 seconds, so a heartbeat goes out between 30 and 40 seconds after
    // the last frame.
    m_heartbeats->start(HeartbeatSeconds * 1000 / 3);
}

Jt808FleetTerminals::~Jt808FleetTerminals() = default;

void Jt808FleetTerminals::report(const SimFix& fix)
{
    // Fixes of vehicles without a terminal are ignored, and alarms below are handled the same way.
    if (Terminal* terminal = m_byVehicle.value(fix.vehicle->id)) {
        terminal->report(fix);
    }
}

void Jt808FleetTerminals::raise(const SimVehicle& vehicle, const SimAlarmKind& kind)
{
    if (Terminal* terminal = m_byVehicle.value(vehicle.id)) {
        terminal->raise(kind.jt808Bit);
    }
}
