/*
 * Starts an appserver on a fresh SQLite file seeded with 10 000 vehicles and adds a second user
 * whose scope lists every vehicle id. It then times the client's sign-in and load steps once per
 * user. Each load builds its own clock, config, registries and data module on the server's port,
 * runs four named steps in order, and prints each step's time, the total and the longest
 * event-loop stall. The process exits 1 when either user fails to sign in or ends with a vehicle
 * count other than 10 000.
 */
#include "clock.h"
#include "httpproviderclient.h"
#include "loopwatch.h"
#include "localtimezone.h"
#include "pumpwait.h"
#include "registries.h"
#include "serverprocess.h"
#include "sysconfig.h"
#include "tdm.h"
#include "vehiclelistuser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

// The client's sign-in and whole vehicle load through the real data module against an appserver
// on SQLite with 10 000 vehicles: once for a user whose scope is 100 customers, once for one
// whose scope lists the 10 000 vehicles. A 1 ms timer measures how long the event loop was
// kept from running at a stretch.
namespace {

constexpr int Customers = 100;
constexpr int Vehicles = 10000;
const QString Password = QStringLiteral("bench");

// A named step whose body runs against the data module built in load; the name is only printed.
struct Step {
    const char* name;
    std::function<void()> run;
};

bool load(const char* title, quint16 port, const QString& user)
{
    SystemClock clock;
    SysConfig config;
    config.DBServerPort = port;
    Registries registries;
    EventLoopWait wait;
    HttpProviderClient provider(wait);
    TDM dm(provider, wait, config, registries, clock);
    bool signedIn = false;
    // The steps run in this order, and every one runs even when sign-in failed. CheckLogin's
    // outcome is kept for the return value, and GetDataCount's count is stored in the module, not
    // only timed.
    const Step steps[] = {
        {"CheckLogin", [&] { signedIn = dm.CheckLogin(user, Password) == 1; }},
        {"GetDataCount", [&] { dm.VehicleTotal = dm.GetDataCount(); }},
        {"FlushCarInfoList", [&] { dm.FlushCarInfoList(); }},
        {"FlushConsumerInfoList", [&] { dm.FlushConsumerInfoList(); }},
    };
    std::printf("  %s\n", title);
    LoopWatch watch;
    QElapsedTimer total;
    total.start();
    qint64 longestBlock = 0;
    for (const Step& step : steps) {
        QElapsedTimer timer;
        timer.start();
        watch.start();
        step.run();
        // The watch restarts for every step, so the figure printed is the longest single stall
        // within any one step.
        longestBlock = qMax(longestBlock, watch.stop());
        std::printf("    %-22s %8.3f s\n", step.name, double(timer.nsecsElapsed()) / 1e9);
    }
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    std::printf("    %-22s %8.3f s  (%lld vehicles, %lld customers; event loop blocked at most %lld ms)  goal < 1 s for scope \"1\", < 50 ms\n",
                "whole load", seconds, static_cast<long long>(registries.vehicles.size()),
                static_cast<long long>(registries.customers.size()), static_cast<long long>(longestBlock));
    // The printed timing goals are not checked; success is the sign-in plus exactly 10 000
    // vehicles in this load's own registries.
    return signedIn && registries.vehicles.size() == Vehicles;
}

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    // Declared before the server, so the server object is destroyed first and the database file
    // goes away with the directory at exit.
    QTemporaryDir directory;
    const QString url = u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs);
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {Customers + 1, Vehicles, 0, Password}, 600000)) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    // Written straight into the database before the appserver is started on it.
    AddVehicleListUser(url, u"bylist"_qs, Password, Vehicles);
    ServerProcess server(QStringLiteral(ORVA_APPSERVER), {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs});
    if (server.port() == 0) {
        std::fprintf(stderr, "appserver did not start\n");
        return 1;
    }
    std::printf("startup_load: sign-in and vehicle load of %d vehicles through the data module, appserver on SQLite\n", Vehicles);
    bool ok = load("scope \"0\": 100 customers", server.port(), u"admin"_qs);
    // The second load runs even when the first failed, because it is evaluated before ok.
    ok = load("scope \"1\": 10 000 vehicle numbers", server.port(), u"bylist"_qs) && ok;
    return ok ? 0 : 1;
}
