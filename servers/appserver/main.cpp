#include "appservice.h"
#include "clock.h"
#include "listenaddress.h"
#include "localtimezone.h"
#include "quitonsignals.h"
#include "seed.h"
#include "sessionstore.h"
#include "statementcatalogue.h"
#include "storage.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "appserver: %s\n", qPrintable(message));
    return 1;
}

int seed(const QCommandLineParser& options, Storage& storage, const Clock& clock)
{
    SeedOptions seedOptions;
    seedOptions.customers = options.value(QStringLiteral("customers")).toInt();
    seedOptions.vehicles = options.value(QStringLiteral("vehicles")).toInt();
    seedOptions.trackDays = options.value(QStringLiteral("track-days")).toInt();
    seedOptions.password = options.value(QStringLiteral("password"));
    for (const SeededUser& user : SeedFleet(storage, seedOptions, clock.now())) {
        std::printf("user %s %s %d\n", qPrintable(user.name), qPrintable(user.password), user.type);
    }
    return 0;
}

int serve(const QCommandLineParser& options, Storage& storage, const Clock& clock)
{
    const QString listen = options.value(QStringLiteral("listen"));
    const std::optional<ListenAddress> where = ParseListenAddress(listen);
    if (!where) {
        return fail(QStringLiteral("--listen wants ADDRESS:PORT, not %1").arg(listen));
    }
    HttpServer::Limits limits;
    limits.maxConnections = qMax(1, options.value(QStringLiteral("max-connections")).toInt());
    limits.requestTimeoutMs = qMax(100, options.value(QStringLiteral("request-timeout")).toInt());
    const qint64 sessionIdle = options.value(QStringLiteral("session-idle")).toLongLong();
    if (sessionIdle < 1) {
        return fail(QStringLiteral("--session-idle wants a number of seconds"));
    }
    SessionStore sessions(storage, clock, sessionIdle);
    StatementCatalogue catalogue(storage, sessions);
    AppService service(storage, catalogue, sessions, clock);
    HttpServer server([&](const HttpRequest& request) { return service.handle(request); }, limits);
    if (!server.listen(where->address, where->port)) {
        return fail(QStringLiteral("cannot listen on %1").arg(listen));
    }
    std::printf("appserver listening on %s:%u\n", qPrintable(where->address.toString()), server.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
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
        {QStringLiteral("max-connections"), QStringLiteral("connections served at once"), QStringLiteral("n"),
         QStringLiteral("64")},
        {QStringLiteral("request-timeout"), QStringLiteral("milliseconds a request may take to arrive"),
         QStringLiteral("ms"), QStringLiteral("10000")},
        {QStringLiteral("session-idle"), QStringLiteral("seconds an unused session lives"), QStringLiteral("s"),
         QString::number(SessionStore::DefaultIdleLimitSeconds)},
        {QStringLiteral("customers"), QStringLiteral("seed: customers"), QStringLiteral("n"), QStringLiteral("20")},
        {QStringLiteral("vehicles"), QStringLiteral("seed: vehicles"), QStringLiteral("n"), QStringLiteral("200")},
        {QStringLiteral("track-days"), QStringLiteral("seed: days of stored track"), QStringLiteral("n"), QStringLiteral("3")},
        {QStringLiteral("password"), QStringLiteral("seed: the password of every user"), QStringLiteral("password")},
    });
    options.process(app);
    if (!options.isSet(QStringLiteral("db"))) {
        return fail(QStringLiteral("--db is required"));
    }
    const QStringList command = options.positionalArguments();
    if (!command.isEmpty() && command != QStringList{QStringLiteral("seed")}) {
        return fail(QStringLiteral("unknown command %1").arg(command.join(u' ')));
    }
    try {
        SystemClock clock;
        std::unique_ptr<Storage> storage = Storage::open(options.value(QStringLiteral("db")));
        storage->createSchema();
        return command.isEmpty() ? serve(options, *storage, clock) : seed(options, *storage, clock);
    } catch (const std::exception& error) {
        return fail(QString::fromLocal8Bit(error.what()));
    }
}
