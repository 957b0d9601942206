/*
 * Measures a running appserver under concurrent clients on each backend: seeds a fleet, reads the
 * customer ids back, starts the server on a loopback port of the system's choosing and signs in
 * one session per client up front. For each workload it then runs 1, 8 and 32 threads, each a
 * keep-alive client sending one statement after another for Seconds seconds with its own token.
 * Per-thread latency lists and failure counts are merged into throughput, median and
 * 99th-percentile latency. Only a response other than 200 fails the run; the scaling and p99 goals
 * are printed, not enforced.
 */
#include "backends.h"
#include "httptestclient.h"
#include "localtimezone.h"
#include "serverprocess.h"
#include "storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <cstdio>
#include <thread>

// Concurrent clients against a real appserver on a seeded fleet of 10 000 vehicles in 100
// customers: each signs in for a session of its own and sends one statement after another on its
// keep-alive connection for a while. Requests per second over all clients and the latency of
// each request, for a single vehicle (S5) and for a customer's vehicle list (S4, 100 rows).
namespace {

constexpr int Customers = 100;
constexpr int Vehicles = 10000;
// Length of each measurement, per workload and client count.
constexpr int Seconds = 3;
const QString Password = QStringLiteral("bench");
// The last entry must be the largest, since that many sessions are signed in; 1 must come before
// 8, since the 8-client ratio divides by the one-client figure.
constexpr int ClientCounts[] = {1, 8, 32};

struct Workload {
    const char* name;
    const char* provider;
    // Builds the statement from a random number; S5 takes ID random % Vehicles + 1, e.g. 12345
    // gives ID 2346.
    QString (*statement)(quint32 random, const QStringList& customers);
};

const Workload Workloads[] = {
    {"S5 single vehicle", "DSP_carinfo",
     [](quint32 random, const QStringList&) { return u"SELECT * FROM Mobile_Info WHERE ID=%1"_qs.arg(random % Vehicles + 1); }},
    {"S4 customer's vehicles", "DSP_carinfo",
     [](quint32 random, const QStringList& customers) {
         // Picks a customer id by random % customers.size(), e.g. 250 with 100 ids gives
         // customers[50].
         return u"SELECT * FROM Mobile_Info WHERE Mobile_Consumer_ID='%1' order by Mobile_VehicleName,Mobile_VehicleRegistration"_qs.arg(
             customers[random % customers.size()]);
     }},
};

struct Figures {
    double requestsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    qint64 failures = 0;
};

// Returns the session token from the logon response's header; the caller treats an empty one as a
// failed sign-in.
QByteArray signIn(quint16 port)
{
    HttpTestClient client(port);
    return client
        .statement(u"DSP_logon"_qs, u"open"_qs,
                   u"select * from UserInfo where User_Name='admin' and User_Pwd='%1'"_qs.arg(Password))
        .header("X-Session-Token");
}

// One client: requests until the time is up; the latency of each in microseconds.
void runClient(quint16 port, const QByteArray& token, const Workload& workload, const QStringList& customers,
               QList<qint64>& latencies, qint64& failures)
{
    HttpTestClient client(port);
    // Each thread gets its own generator seeded from the global one, so threads share no generator
    // state.
    QRandomGenerator random{QRandomGenerator::global()->generate()};
    QElapsedTimer whole;
    whole.start();
    QElapsedTimer one;
    // The time is checked only between requests, so the last one may end after Seconds.
    while (whole.elapsed() < Seconds * 1000) {
        one.start();
        const HttpTestClient::Response response =
            client.statement(QString::fromLatin1(workload.provider), u"open"_qs, workload.statement(random.generate(), customers), token);
        // Every request's latency is kept in microseconds, failed ones included.
        latencies.append(one.nsecsElapsed() / 1000);
        if (response.status != 200) {
            ++failures;
        }
    }
}

Figures measure(quint16 port, const QList<QByteArray>& tokens, const Workload& workload, const QStringList& customers,
                int clients)
{
    // Sized before any thread starts, so the references handed to threads stay valid; each thread
    // writes only its own slot, so no locking is needed.
    QList<QList<qint64>> latencies(clients);
    QList<qint64> failures(clients, 0);
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back(runClient, port, tokens[i], std::cref(workload), std::cref(customers), std::ref(latencies[i]),
                             std::ref(failures[i]));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The elapsed time includes thread start and join.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QList<qint64> all;
    for (const QList<qint64>& each : latencies) {
        all += each;
    }
    std::sort(all.begin(), all.end());
    Figures figures;
    figures.requestsPerSecond = double(all.size()) / seconds;
    // With 10000 latencies the median is index 5000 and p99 index 9900; value() gives 0 on an
    // empty list.
    figures.p50Ms = double(all.value(all.size() / 2)) / 1000;
    figures.p99Ms = double(all.value(all.size() * 99 / 100)) / 1000;
    figures.failures = std::accumulate(failures.begin(), failures.end(), qint64(0));
    return figures;
}

bool measureBackend(const char* backend, const QString& url)
{
    // The first customer is the head office, without vehicles.
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {Customers + 1, Vehicles, 0, Password}, 600000)) {
        std::fprintf(stderr, "seeding %s failed\n", backend);
        return false;
    }
    QStringList customers;
    // Ids come from Mobile_Info, so only customers that own vehicles are picked, which leaves out
    // the head office.
    for (const QVariantList& row : Storage::open(url)
                                       ->query(u"SELECT DISTINCT Mobile_Consumer_ID FROM Mobile_Info"_qs, {},
                                               {{u"Mobile_Consumer_ID"_qs, ColumnType::Text}})
                                       .rows) {
        customers.append(row[0].toString());
    }
    ServerProcess server(QStringLiteral(ORVA_APPSERVER), {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs});
    // Port 0 here means the server never reported a listening port.
    if (server.port() == 0) {
        std::fprintf(stderr, "appserver on %s did not start\n", backend);
        return false;
    }
    QList<QByteArray> tokens;
    // Thread i of any measurement uses tokens[i], so one session per thread of the largest count
    // is needed.
    for (int i = 0; i < ClientCounts[std::size(ClientCounts) - 1]; ++i) {
        tokens.append(signIn(server.port()));
        if (tokens.last().isEmpty()) {
            std::fprintf(stderr, "sign-in on %s failed\n", backend);
            return false;
        }
    }
    bool ok = true;
    for (const Workload& workload : Workloads) {
        double single = 0;
        for (const int clients : ClientCounts) {
            const Figures figures = measure(server.port(), tokens, workload, customers, clients);
            std::printf("  %-10s %-24s %2d clients %8.0f requests/s  p50 %6.2f ms  p99 %6.2f ms%s\n", backend, workload.name,
                        clients, figures.requestsPerSecond, figures.p50Ms, figures.p99Ms,
                        figures.failures > 0 ? qPrintable(u"  %1 FAILED"_qs.arg(figures.failures)) : "");
            // Only failures decide the result; throughput and latency goals do not.
            ok = ok && figures.failures == 0;
            if (clients == 1) {
                single = figures.requestsPerSecond;
            } else if (clients == 8) {
                std::printf("  %-10s %-24s 8 clients give %.2f times the throughput of one (goal >= 1.6)%s\n", backend,
                            workload.name, figures.requestsPerSecond / single,
                            std::strcmp(workload.name, Workloads[0].name) == 0
                                ? qPrintable(u"; p99 %1 ms (goal < 10 ms)"_qs.arg(figures.p99Ms, 0, 'f', 2))
                                : "");
            }
        }
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    std::printf("appserver_load: %d vehicles in %d customers; 1, 8 and 32 clients on connections of their own, %d s each\n",
                Vehicles, Customers, Seconds);
    return MeasureOnBothBackends(measureBackend) ? 0 : 1;
}
