/*
 * Starts the GPS server process: it reads and checks the command line, opens the storage, builds
 * the fleet simulator, track writer and server, and listens for seats and, if asked, for JT/T 808
 * terminals. Options that cannot work are refused before the database is opened, with a one-line
 * message on standard error and exit status 1. With --simulate, a 100 ms timer drives the fleet by
 * the time that really passed. Setup runs inside one try block, so an exception there ends the
 * process the same way as a bad option.
 */
#include "clock.h"
#include "gpsserver.h"
#include "listenaddress.h"
#include "logonthrottleoptions.h"
#include "localtimezone.h"
#include "quitonsignals.h"
#include "storage.h"
#include "trackwriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

// Prints the message after the program name and gives the exit status main returns.
int fail(const QString& message)
{
    std::fprintf(stderr, "gpsserver: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Called before the application object is constructed.
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    const QuitOnSignals quitOnSignals;
    QCoreApplication::setApplicationName(QStringLiteral("gpsserver"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The GPS communication server with a fleet simulator."));
    options.addHelpOption();
    // Defaults shown in --help are read from the Options structs themselves, so the help text and
    // the behaviour agree.
    options.addOptions({
        {QStringLiteral("db"), QStringLiteral("sqlite:/path/fleet.db or postgresql://user@host/db"), QStringLiteral("url")},
        {QStringLiteral("listen"), QStringLiteral("address and port to serve"), QStringLiteral("address:port"),
         QStringLiteral("127.0.0.1:3900")},
        {QStringLiteral("simulate"), QStringLiteral("move the fleet and send its reports and alarms")},
        {QStringLiteral("vehicles"), QStringLiteral("simulate only the first n vehicles (0: all)"), QStringLiteral("n"),
         QStringLiteral("0")},
        {QStringLiteral("interval"), QStringLiteral("seconds between a vehicle's reports"), QStringLiteral("s"),
         QStringLiteral("30")},
        {QStringLiteral("alarm-rate"), QStringLiteral("alarms per second over the fleet"), QStringLiteral("r"),
         QStringLiteral("0.1")},
        {QStringLiteral("centre"), QStringLiteral("longitude,latitude the fleet moves around"), QStringLiteral("lon,lat"),
         QStringLiteral("113.27,23.12")},
        {QStringLiteral("max-clients"), QStringLiteral("logged-on seats served at once"), QStringLiteral("n"),
         QString::number(GpsServer::Options().maxClients)},
        {QStringLiteral("max-pending"), QStringLiteral("connections not logged on yet served at once, apart from the seats"),
         QStringLiteral("n"), QString::number(GpsServer::Options().maxPending)},
        {QStringLiteral("logon-timeout"), QStringLiteral("seconds a connection may take to log on before it is closed"),
         QStringLiteral("s"), QString::number(GpsServer::Options().logOnTimeoutMs / 1000)},
        {QStringLiteral("seat-backlog"),
         QStringLiteral("bytes unsent to a seat beyond which only the newest position of each vehicle waits"), QStringLiteral("bytes"),
         QString::number(GpsServer::Options().seatBacklog)},
        {QStringLiteral("writer-queue"), QStringLiteral("records waiting to be stored before the fleet waits"), QStringLiteral("n"),
         QString::number(TrackWriter::Options().maxQueued)},
        {QStringLiteral("jt808-listen"), QStringLiteral("address and port to serve JT/T 808 terminals on (off unless given)"),
         QStringLiteral("address:port")},
        {QStringLiteral("jt808-idle"), QStringLiteral("seconds a JT/T 808 terminal may stay silent before it is closed"), QStringLiteral("s"),
         QString::number(Jt808Gateway::Options().idleTimeoutMs / 1000)},
        {QStringLiteral("jt808-auth-timeout"), QStringLiteral("seconds a JT/T 808 terminal may take to authenticate"), QStringLiteral("s"),
         QString::number(Jt808Gateway::Options().authenticationTimeoutMs / 1000)},
        {QStringLiteral("simulate-jt808"), QStringLiteral("vehicles of a JT/T 808 model that report as terminals over the gateway"),
         QStringLiteral("n"), QStringLiteral("0")},
    });
    AddLogOnThrottleOptions(options);
    options.process(app);
    // --db has no default; without it nothing can be loaded or stored.
    if (!options.isSet(QStringLiteral("db"))) {
        return fail(QStringLiteral("--db is required"));
    }
    const QString listen = options.value(QStringLiteral("listen"));
    const std::optional<ListenAddress> where = ParseListenAddress(listen);
    if (!where) {
        return fail(QStringLiteral("--listen wants ADDRESS:PORT, not %1").arg(listen));
    }
    const QString jt808Listen = options.value(QStringLiteral("jt808-listen"));
    const std::optional<ListenAddress> jt808Where = ParseListenAddress(jt808Listen);
    // The JT/T 808 address is an error only when the option was given.
    if (options.isSet(QStringLiteral("jt808-listen")) && !jt808Where) {
        return fail(QStringLiteral("--jt808-listen wants ADDRESS:PORT, not %1").arg(jt808Listen));
    }
    const int jt808Vehicles = options.value(QStringLiteral("simulate-jt808")).toInt();
    // Simulated JT/T 808 vehicles report through the gateway and are moved by the simulation
    // steps, so they need both options.
    if (jt808Vehicles > 0 && (!jt808Where || !options.isSet(QStringLiteral("simulate")))) {
        return fail(QStringLiteral("--simulate-jt808 needs --simulate and --jt808-listen"));
    }
    try {
        SystemClock clock;
        std::unique_ptr<Storage> storage = Storage::open(options.value(QStringLiteral("db")));
        storage->createSchema();
        FleetSimulator::Options simulation;
        // qMax keeps values usable. An interval of 0, or text that toInt reads as 0, becomes 1
        // second, and a negative alarm rate becomes 0.
        simulation.intervalSeconds = qMax(1, options.value(QStringLiteral("interval")).toInt());
        simulation.alarmsPerSecond = qMax(0.0, options.value(QStringLiteral("alarm-rate")).toDouble());
        const QStringList centre = options.value(QStringLiteral("centre")).split(u',');
        bool longitudeOk = false;
        bool latitudeOk = false;
        simulation.centreLongitude = centre.value(0).toDouble(&longitudeOk);
        simulation.centreLatitude = centre.value(1).toDouble(&latitudeOk);
        // Exactly two numbers within ±180 and ±90 are accepted; the default "113.27,23.12" passes.
        if (centre.size() != 2 || !longitudeOk || !latitudeOk || qAbs(simulation.centreLongitude) > 180
            || qAbs(simulation.centreLatitude) > 90) {
            return fail(QStringLiteral("--centre wants LONGITUDE,LATITUDE"));
        }
        FleetSimulator fleet(LoadSimVehicles(*storage, options.value(QStringLiteral("vehicles")).toInt()), simulation, clock.now());
        TrackWriter::Options writing;
        writing.maxQueued = qMax(1, options.value(QStringLiteral("writer-queue")).toInt());
        // The writer is given the database URL rather than the open storage, and writes each log
        // line straight to standard output.
        TrackWriter writer(options.value(QStringLiteral("db")), writing, [](const QString& line) {
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        });
        GpsServer::Options serving;
        serving.maxClients = qMax(1, options.value(QStringLiteral("max-clients")).toInt());
        serving.maxPending = qMax(1, options.value(QStringLiteral("max-pending")).toInt());
        // Seconds on the command line become milliseconds, at least 1000.
        serving.logOnTimeoutMs = qMax(1, options.value(QStringLiteral("logon-timeout")).toInt()) * 1000;
        QString throttleError;
        // A bad throttle option fails with the message the policy reader gave.
        const std::optional<LogOnThrottle::Policy> throttle = LogOnThrottlePolicy(options, &throttleError);
        if (!throttle) {
            return fail(throttleError);
        }
        serving.logOnThrottle = *throttle;
        serving.seatBacklog = qMax<qsizetype>(1, options.value(QStringLiteral("seat-backlog")).toLongLong());
        GpsServer server(*storage, writer, clock, fleet, serving);
        // Only a PostgreSQL database gets the relay.
        if (storage->dialect() == Storage::Dialect::PostgreSQL) {
            server.relayThrough(options.value(QStringLiteral("db")));
        }
        // The seat listener comes up first; the JT/T 808 gateway is tried only after it succeeds.
        if (!server.listen(where->address, where->port)) {
            return fail(QStringLiteral("cannot listen on %1").arg(listen));
        }
        std::printf("gpsserver listening on %s:%u\n", qPrintable(where->address.toString()), server.port());
        if (jt808Where) {
            Jt808Gateway::Options gateway;
            // Only the idle and authentication timeouts come from the command line; the gateway's
            // other limits keep their defaults.
            gateway.idleTimeoutMs = qMax(1, options.value(QStringLiteral("jt808-idle")).toInt()) * 1000;
            gateway.authenticationTimeoutMs = qMax(1, options.value(QStringLiteral("jt808-auth-timeout")).toInt()) * 1000;
            if (!server.listenJt808(jt808Where->address, jt808Where->port, gateway)) {
                return fail(QStringLiteral("cannot listen for JT/T 808 terminals on %1").arg(jt808Listen));
            }
            std::printf("gpsserver JT/T 808 gateway on %s:%u\n", qPrintable(jt808Where->address.toString()), server.jt808Port());
            if (jt808Vehicles > 0) {
                server.simulateJt808(jt808Vehicles);
            }
        }
        // The startup lines go out before the event loop starts.
        std::fflush(stdout);
        // Declared after the server, so it is destroyed first and its callback, which uses server,
        // cannot fire once the server is gone.
        QTimer steps;
        QElapsedTimer elapsed;
        if (options.isSet(QStringLiteral("simulate"))) {
            elapsed.start();
            QObject::connect(&steps, &QTimer::timeout, [&] {
                // restart() gives the milliseconds since the last tick, so the step advances by
                // the time that really passed: a tick delayed to 250 ms steps 0.25 s.
                const double seconds = double(elapsed.restart()) / 1000;
                try {
                    server.step(seconds);
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "gpsserver: simulation step failed: %s\n", error.what());
                }
            });
            steps.start(100);
        }
        // When the loop ends, the objects above are destroyed in reverse order of their
        // declaration.
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        return fail(QString::fromLocal8Bit(error.what()));
    }
}
