#include "httptestclient.h"
#include "localtimezone.h"
#include "serverprocess.h"
#include "storage.h"
#include "vehiclelistuser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

// The client's start-up load against a real appserver on a seeded fleet of 10 000 vehicles in
// 100 customers: sign-in, the count (S2, S3 per customer), the vehicles (S4 per customer), the
// customers (S6 per customer), each operation on a connection of its own; then the same fleet
// loaded vehicle by vehicle (S5) for a user whose scope lists single vehicles.
namespace {

constexpr int Customers = 100;
constexpr int Vehicles = 10000;
const QString Password = QStringLiteral("bench");

QString quoted(const QString& text)
{
    return u"'"_qs + QString(text).replace(u"'"_qs, u"''"_qs) + u"'"_qs;
}

struct Load {
    qint64 requests = 0;
    qint64 vehicles = 0;
    double seconds = 0;
};

class Operation {
public:
    Operation(quint16 port, QByteArray token, qint64& requests)
        : m_client(port)
        , m_token(std::move(token))
        , m_requests(requests)
    {
    }

    HttpTestClient::Response run(const QString& provider, const QString& sql)
    {
        ++m_requests;
        HttpTestClient::Response response = m_client.statement(provider, u"open"_qs, sql, m_token);
        if (response.status != 200) {
            std::fprintf(stderr, "%s failed: %d %s\n", qPrintable(sql.left(60)), response.status, response.body.constData());
            std::exit(1);
        }
        return response;
    }

private:
    HttpTestClient m_client;
    QByteArray m_token;
    qint64& m_requests;
};

QByteArray signIn(quint16 port, const QString& user, qint64& requests)
{
    Operation operation(port, {}, requests);
    return operation.run(u"DSP_logon"_qs, u"select * from UserInfo where User_Name=%1 and User_Pwd=%2"_qs.arg(quoted(user), quoted(Password)))
        .header("X-Session-Token");
}

QStringList rangeOf(quint16 port, const QByteArray& token, const QString& user, qint64& requests)
{
    Operation operation(port, token, requests);
    const HttpTestClient::Response row = operation.run(u"DSP_logon"_qs, u"SELECT * FROM UserInfo WHERE User_Name=%1"_qs.arg(quoted(user)));
    const QJsonArray columns = row.json()[u"columns"].toArray();
    return row.json()[u"rows"].toArray()[0].toArray()[columns.toVariantList().indexOf(u"User_RangerList"_qs)].toString().split(u',');
}

Load customerLoad(quint16 port)
{
    Load load;
    QElapsedTimer timer;
    timer.start();
    const QByteArray token = signIn(port, u"admin"_qs, load.requests);
    const QStringList customers = rangeOf(port, token, u"admin"_qs, load.requests);
    {
        Operation count(port, token, load.requests);
        for (const QString& customer : customers) {
            count.run(u"DSP_logon"_qs, u"SELECT Count(*) AS CarInfoCount FROM Mobile_Info WHERE Mobile_Consumer_ID=%1"_qs.arg(quoted(customer)));
        }
    }
    {
        Operation vehicles(port, token, load.requests);
        for (const QString& customer : customers) {
            load.vehicles += vehicles
                                 .run(u"DSP_carinfo"_qs,
                                      u"SELECT * FROM Mobile_Info WHERE Mobile_Consumer_ID=%1 order by Mobile_VehicleName,Mobile_VehicleRegistration"_qs
                                          .arg(quoted(customer)))
                                 .json()[u"rows"]
                                 .toArray()
                                 .size();
        }
    }
    {
        Operation consumers(port, token, load.requests);
        for (const QString& customer : customers) {
            consumers.run(u"DSP_ConsumerInfo"_qs, u"SELECT * FROM Consumer_Info WHERE Consumer_ID=%1"_qs.arg(customer));
        }
    }
    load.seconds = double(timer.nsecsElapsed()) / 1e9;
    return load;
}

Load vehicleLoad(quint16 port)
{
    Load load;
    QElapsedTimer timer;
    timer.start();
    const QByteArray token = signIn(port, u"bylist"_qs, load.requests);
    const QStringList vehicles = rangeOf(port, token, u"bylist"_qs, load.requests);
    Operation operation(port, token, load.requests);
    for (const QString& vehicle : vehicles) {
        load.vehicles += operation.run(u"DSP_carinfo"_qs, u"SELECT * FROM Mobile_Info WHERE ID=%1"_qs.arg(vehicle)).json()[u"rows"].toArray().size();
    }
    load.seconds = double(timer.nsecsElapsed()) / 1e9;
    return load;
}

void report(const char* backend, const char* pattern, const Load& load)
{
    std::printf("  %-10s %-34s %6lld requests %6lld vehicles %7.2f s %8.0f requests/s\n", backend, pattern,
                static_cast<long long>(load.requests), static_cast<long long>(load.vehicles), load.seconds,
                double(load.requests) / load.seconds);
}

bool measure(const char* backend, const QString& url)
{
    QElapsedTimer seeding;
    seeding.start();
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {Customers + 1, Vehicles, 0, Password}, 600000)) {
        std::fprintf(stderr, "seeding %s failed\n", backend);
        return false;
    }
    AddVehicleListUser(url, u"bylist"_qs, Password, Vehicles);
    std::printf("  %-10s seeded %d vehicles in %d customers in %.1f s\n", backend, Vehicles, Customers, seeding.elapsed() / 1000.0);
    ServerProcess server(QStringLiteral(ORVA_APPSERVER), {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs});
    if (server.port() == 0) {
        std::fprintf(stderr, "appserver on %s did not start\n", backend);
        return false;
    }
    report(backend, "by customers (S1 S2 S3 S4 S6)", customerLoad(server.port()));
    report(backend, "by single vehicles (S1 S2 S5)", vehicleLoad(server.port()));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    std::printf("appserver_load: %d vehicles, %d customers with vehicles, one connection per client operation\n", Vehicles, Customers);
    QTemporaryDir directory;
    bool ok = measure("SQLite", u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs));
    const QString postgres = qEnvironmentVariable("ORVA_TEST_POSTGRES_URL");
    if (postgres.isEmpty()) {
        std::printf("  PostgreSQL skipped: run through scripts/bench, which starts one\n");
        return ok ? 0 : 1;
    }
    const QString name = u"bench_%1"_qs.arg(QRandomGenerator::global()->generate(), 0, 16);
    Storage::open(postgres)->execute(u"CREATE DATABASE "_qs + name);
    QUrl url(postgres);
    url.setPath(u"/"_qs + name);
    ok = measure("PostgreSQL", url.toString()) && ok;
    Storage::open(postgres)->execute(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_qs.arg(name));
    return ok ? 0 : 1;
}
