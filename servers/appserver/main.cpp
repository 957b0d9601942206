/*
 * Runs the fleet application server or, given the single positional argument "seed", fills the
 * database with a demo fleet. main parses the command line, opens the storage and creates its
 * schema, then either seeds it and prints each seeded user, or serves. One table of numeric
 * options both registers them with their defaults and checks them when parsed. The HTTP server
 * hands each request to a worker pool whose threads each own an AppService, and a timer sends a
 * session sweep to the pool. Each failure prints one line to stderr and exits with 1.
 */
#include "appservice.h"
#include "clock.h"
#include "listenaddress.h"
#include "localtimezone.h"
#include "logonthrottleoptions.h"
#include "quitonsignals.h"
#include "requestpool.h"
#include "seed.h"
#include "storage.h"
#include "userconcurrency.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

// Returns 1 so that callers can return its result straight as the process exit code.
int fail(const QString& message)
{
    std::fprintf(stderr, "appserver: %s\n", qPrintable(message));
    return 1;
}

// Flushes after every line so output appears at once even when stdout goes to a pipe or file;
// serve hands this to LogOnThrottle as its log sink.
void log(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// These defaults are also the ones --help shows, since addServeOptions renders them from a
// default-constructed instance; threads defaults to one more than the ideal thread count.
struct ServeOptions {
    HttpServer::Limits limits;
    SessionLimits sessions;
    qint64 threads = QThread::idealThreadCount() + 1;
    qint64 historyPerUser = 2;
};

// field maps a ServeOptions to the qint64 this option sets, so one table drives both registration
// and parsing; minimum is the smallest value accepted.
struct NumberOption {
    QString name;
    QString description;
    QString unit;
    qint64 minimum;
    qint64& (*field)(ServeOptions&);
};

// Built once on first use; each field lambda returns a reference into whichever ServeOptions it is
// given.
const QList<NumberOption>& numberOptions()
{
    using O = ServeOptions;
    static const QList<NumberOption> options = {
        {u"max-connections"_qs, u"connections served at once, once they have sent a request"_qs, u"n"_qs, 1,
         [](O& o) -> qint64& { return o.limits.maxConnections; }},
        {u"max-pending"_qs, u"connections that have not sent a whole request yet; beyond, the oldest is closed"_qs, u"n"_qs, 1,
         [](O& o) -> qint64& { return o.limits.maxPending; }},
        {u"request-timeout"_qs, u"milliseconds a request may take to arrive, on a new connection from its start"_qs, u"ms"_qs,
         100, [](O& o) -> qint64& { return o.limits.requestTimeoutMs; }},
        {u"idle-timeout"_qs, u"milliseconds an idle connection, or one whose answers are not read, stays open"_qs, u"ms"_qs, 100,
         [](O& o) -> qint64& { return o.limits.idleTimeoutMs; }},
        {u"max-unsent"_qs, u"bytes of a connection's answers not yet sent beyond which it is not read"_qs, u"bytes"_qs, 1024,
         [](O& o) -> qint64& { return o.limits.maxUnsentBytes; }},
        {u"session-idle"_qs, u"seconds an unused session lives"_qs, u"s"_qs, 1,
         [](O& o) -> qint64& { return o.sessions.idleSeconds; }},
        {u"work-table-rows"_qs, u"rows all the report work tables of one session may hold"_qs, u"n"_qs, 1,
         [](O& o) -> qint64& { return o.sessions.workTableRows; }},
        {u"threads"_qs, u"worker threads, each with its own database connection"_qs, u"n"_qs, 1,
         [](O& o) -> qint64& { return o.threads; }},
        {u"history-per-user"_qs, u"history pages one user may have read at once; more are answered 429"_qs, u"n"_qs, 1,
         [](O& o) -> qint64& { return o.historyPerUser; }},
    };
    return options;
}

// Every numeric option gets a default taken from a default ServeOptions, so an option left unset
// parses back to the struct's own default.
void addServeOptions(QCommandLineParser& parser)
{
    ServeOptions defaults;
    for (const NumberOption& option : numberOptions()) {
        parser.addOption({option.name, option.description, option.unit, QString::number(option.field(defaults))});
    }
    AddLogOnThrottleOptions(parser);
}

// Stops at the first bad option: a value that is not an integer or is below its minimum fails,
// e.g. --request-timeout=50 gives "--request-timeout wants a number of at least 100" in *error.
std::optional<ServeOptions> serveOptions(const QCommandLineParser& parser, QString* error)
{
    ServeOptions options;
    for (const NumberOption& option : numberOptions()) {
        bool ok = false;
        const qint64 value = parser.value(option.name).toLongLong(&ok);
        if (!ok || value < option.minimum) {
            *error = QStringLiteral("--%1 wants a number of at least %2").arg(option.name).arg(option.minimum);
            return std::nullopt;
        }
        option.field(options) = value;
    }
    return options;
}

int seed(const QCommandLineParser& options, Storage& storage, const Clock& clock)
{
    SeedOptions seedOptions;
    // toInt gives 0 for text that is not a number, which SeedFleet then rejects for customers and
    // accepts for vehicles and track days.
    seedOptions.customers = options.value(QStringLiteral("customers")).toInt();
    seedOptions.vehicles = options.value(QStringLiteral("vehicles")).toInt();
    seedOptions.trackDays = options.value(QStringLiteral("track-days")).toInt();
    seedOptions.password = options.value(QStringLiteral("password"));
    // One line per seeded user, so passwords generated when --password is not given can be read
    // from the output.
    for (const SeededUser& user : SeedFleet(storage, seedOptions, clock.now())) {
        std::printf("user %s %s %d\n", qPrintable(user.name), qPrintable(user.password), user.type);
    }
    return 0;
}

int serve(const QCommandLineParser& parser, const Clock& clock)
{
    const QString listen = parser.value(QStringLiteral("listen"));
    const std::optional<ListenAddress> where = ParseListenAddress(listen);
    if (!where) {
        return fail(QStringLiteral("--listen wants ADDRESS:PORT, not %1").arg(listen));
    }
    QString error;
    const std::optional<ServeOptions> options = serveOptions(parser, &error);
    // The throttle policy is read only when the serve options parsed; otherwise it stays empty and
    // the single check below reports serveOptions' error.
    const std::optional<LogOnThrottle::Policy> policy = options ? LogOnThrottlePolicy(parser, &error) : std::nullopt;
    if (!policy) {
        return fail(error);
    }
    // throttle, historyRequests and clock are captured by reference in the service factory;
    // declared before the pool, they are destroyed after it.
    LogOnThrottle throttle(clock, *policy, log);
    UserConcurrency historyRequests(int(options->historyPerUser));
    const QString url = parser.value(QStringLiteral("db"));
    // Each worker calls this lambda on its own thread, so each opens its own Storage from the same
    // url; the constructor blocks until all are made and throws if any failed, which main reports.
    RequestPool pool(int(options->threads), [&] {
        return std::make_unique<AppService>(Storage::open(url), options->sessions, throttle, historyRequests, clock);
    });
    HttpServer server(
        [&pool](HttpRequest request, HttpServer::Answer answer) {
            pool.run([request = std::move(request), answer = std::move(answer)](AppService& service) {
                answer(service.handle(request));
            });
        },
        options->limits);
    if (!server.listen(where->address, where->port)) {
        return fail(QStringLiteral("cannot listen on %1").arg(listen));
    }
    // Sessions left unused end on time, whether or not their token comes back.
    QTimer sweep;
    // The sweep is queued like a request, so it runs on whichever worker takes it, with that
    // worker's service.
    QObject::connect(&sweep, &QTimer::timeout, [&pool] { pool.run([](AppService& service) { service.sweepSessions(); }); });
    sweep.start(int(options->sessions.sweepSeconds() * 1000));
    std::printf("appserver listening on %s:%u\n", qPrintable(where->address.toString()), server.port());
    std::fflush(stdout);
    const int code = QCoreApplication::exec();
    // The workers answer through the server, so they end before it.
    pool.stop();
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    const QuitOnSignals quitOnSignals;
    QCoreApplication::setApplicationName(QStringLiteral("appserver"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The fleet application server, or with \"seed\" a demo fleet."));
    options.addHelpOption();
    options.addPositionalArgument(QStringLiteral("seed"), QStringLiteral("fill a fresh database with a demo fleet"));
    options.addOptions({
        {QStringLiteral("db"), QStringLiteral("sqlite:/path/fleet.db or postgresql://user@host/db"), QStringLiteral("url")},
        {QStringLiteral("listen"), QStringLiteral("address and port to serve"), QStringLiteral("address:port"),
         QStringLiteral("127.0.0.1:219")},
        {QStringLiteral("customers"), QStringLiteral("seed: customers"), QStringLiteral("n"), QStringLiteral("20")},
        {QStringLiteral("vehicles"), QStringLiteral("seed: vehicles"), QStringLiteral("n"), QStringLiteral("200")},
        {QStringLiteral("track-days"), QStringLiteral("seed: days of stored track"), QStringLiteral("n"), QStringLiteral("3")},
        {QStringLiteral("password"), QStringLiteral("seed: the password of every user"), QStringLiteral("password")},
    });
    addServeOptions(options);
    options.process(app);
    // Checked after process, which has already handled --help; both commands need a database.
    if (!options.isSet(QStringLiteral("db"))) {
        return fail(QStringLiteral("--db is required"));
    }
    const QStringList command = options.positionalArguments();
    // Only "seed" on its own is accepted; "seed" followed by anything else is refused too.
    if (!command.isEmpty() && command != QStringList{QStringLiteral("seed")}) {
        return fail(QStringLiteral("unknown command %1").arg(command.join(u' ')));
    }
    try {
        SystemClock clock;
        {
            std::unique_ptr<Storage> storage = Storage::open(options.value(QStringLiteral("db")));
            // Runs for both commands, so a server started on an empty database has its tables.
            storage->createSchema();
            if (!command.isEmpty()) {
                return seed(options, *storage, clock);
            }
        }
        return serve(options, clock);
    } catch (const std::exception& error) {
        return fail(QString::fromLocal8Bit(error.what()));
    }
}
