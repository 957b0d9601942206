/*
 * Seeds a SQLite fleet database through the appserver, adds an operator limited to five customers,
 * and starts the appserver on a loopback port the system picks. One data module then loads the
 * fleet twice, first as that operator and then as admin, and samples resident memory after each
 * load, so the growth divided by the extra vehicles gives a per-vehicle cost. Every second vehicle
 * then joins the live table, and a stream of position reports for all terminals goes through the
 * decoder into the position handler, timed on the wall clock. The exit code is 1 on any failed
 * step or missing report, or when the per-vehicle cost reaches 4 KiB.
 */
#include "carinfo.h"
#include "clock.h"
#include "gbk.h"
#include "httpproviderclient.h"
#include "linkdecoder.h"
#include "livetablemodel.h"
#include "localtimezone.h"
#include "maphandoff.h"
#include "mapstate.h"
#include "monitorflags.h"
#include "passwords.h"
#include "positionhandler.h"
#include "pumpwait.h"
#include "registries.h"
#include "serverprocess.h"
#include "storage.h"
#include "sysconfig.h"
#include "tdm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// The vehicles as the client loads them (sign-in, count, vehicles and customers through the
// data module from an appserver on SQLite, into the registries), then position reports through
// the whole live path: the link's receive path (framing, Base64, fields), the position handler
// (record, refresh rules, map lines) and the live table model. The resident memory a loaded
// vehicle costs is the slope between a small and a large load, as the running client shows it.
namespace {

constexpr int Customers = 100;
constexpr int Vehicles = 10000;
// The customers of the small load; the seed gives each customer the same number of vehicles.
constexpr int SmallCustomers = 5;
// Vehicles / LiveVehicles is 2, so vehicles 0, 2, 4 and so on get live rows, 5 000 in all.
constexpr int LiveVehicles = 5000;
// Each terminal reports once per round, so the decoder must raise 10 000 × 40 = 400 000 reports.
constexpr int Rounds = 40;
// Each ProcessReceived call gets at most this many bytes, so most lines arrive split across two
// calls.
constexpr qsizetype Chunk = 1460;
const QString Password = QStringLiteral("bench");

// The second field of statm is the resident page count, turned into bytes at 4096 per page; if the
// file cannot be opened the result is 0.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

// A monitoring operator whose scope is the first customers of the seed.
void addSmallUser(const QString& url, const QString& name)
{
    QStringList customers;
    // Customer numbers 28 to 32, stored as the list "28,29,30,31,32".
    for (int customer = 28; customer < 28 + SmallCustomers; ++customer) {
        customers << QString::number(customer);
    }
    // The row goes straight into the database before the appserver is started on it, with the
    // password hashed so that CheckLogin accepts the same Password.
    Storage::open(url)->execute(QStringLiteral("INSERT INTO UserInfo (User_Name, User_Pwd, IsForbidden, User_Type, "
                                               "User_WatchRangeType, User_RangerList) VALUES (?, ?, 0, 2, '0', ?)"),
                                {name, Passwords::hash(Password), customers.join(u',')});
}

// The start-up's loads; the number of vehicles loaded.
qsizetype load(TDM& dm, const QString& user)
{
    // Any result other than 1 gives -1, which main rejects because it is not above zero.
    if (dm.CheckLogin(user, Password) != 1) {
        return -1;
    }
    // The count is taken before the lists are flushed and is what gets returned, so main also
    // checks how many vehicles actually reached the registries.
    dm.VehicleTotal = dm.GetDataCount();
    dm.FlushCarInfoList();
    dm.FlushConsumerInfoList();
    return dm.VehicleTotal;
}

// Round r is stamped start + 5r seconds; each payload is GBK-encoded, Base64-encoded and framed as
// "##,5,0,<payload>,\r\n". For index 3 in round 2 the speed is (3+2)%90 = 5 and the direction
// (21+2)%360 = 23.
QByteArray reportStream(const QStringList& terminals, const QDateTime& start)
{
    QByteArray stream;
    for (int round = 0; round < Rounds; ++round) {
        const QString when = start.addSecs(round * 5).toString(u"yyyy-MM-dd HH:mm:ss");
        for (qsizetype index = 0; index < terminals.size(); ++index) {
            const QString payload = QStringLiteral("%1,1,%2,%3,%4,%5,正常行驶,%6,ACC开定位")
                                        .arg(terminals[index])
                                        .arg(23.0 + double(index % 997) * 0.0001, 0, 'f', 6)
                                        .arg(113.0 + double(index % 991) * 0.0001, 0, 'f', 6)
                                        .arg((index + round) % 90)
                                        .arg((index * 7 + round) % 360)
                                        .arg(when);
            stream += "##,5,0," + Gbk::encode(payload).toBase64() + ",\r\n";
        }
    }
    return stream;
}

// Counts every line handed to any of the three map queues, so nothing is passed on to a map.
class CountedLines final : public MapHandOff {
public:
    void queueActive(const QString&) override { ++lines; }
    void queueMap(const QString&) override { ++lines; }
    void queueAddress(const QString&) override { ++lines; }
    long lines = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir directory;
    const QString url = u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs);
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {Customers + 1, Vehicles, 0, Password}, 600000)) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    addSmallUser(url, u"few"_qs);
    // Port 0 lets the system choose; a reported port of 0 means the server did not come up.
    ServerProcess server(QStringLiteral(ORVA_APPSERVER), {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs});
    if (server.port() == 0) {
        std::fprintf(stderr, "appserver did not start\n");
        return 1;
    }

    SystemClock clock;
    SysConfig config;
    config.DBServerPort = server.port();
    MonitorFlags flags;
    CountedLines map;
    Registries registries;
    EventLoopWait wait;
    HttpProviderClient provider(wait);
    TDM dm(provider, wait, config, registries, clock);

    // The small load comes first so that the second sample adds only the extra vehicles to what is
    // already resident.
    const qsizetype few = load(dm, u"few"_qs);
    const qint64 small = residentBytes();
    const qsizetype all = load(dm, u"admin"_qs);
    const qint64 large = residentBytes();
    if (few <= 0 || all != Vehicles || registries.vehicles.size() != Vehicles) {
        std::fprintf(stderr, "loads gave %lld and %lld vehicles\n", static_cast<long long>(few), static_cast<long long>(all));
        return 1;
    }
    LiveTableModel liveTable;
    QStringList terminals;
    for (qsizetype index = 0; index < registries.vehicles.size(); ++index) {
        TCarInfo& car = *registries.vehicles.at(index);
        terminals << car.terminalNumber;
        // Example: with a step of 2, vehicle 4 gets a row and vehicle 5 does not.
        if (index % (Vehicles / LiveVehicles) == 0) {
            liveTable.AddToLiveTable(car);
        }
    }
    // Sampled after the live rows, so comparing it with the small sample gives the vehicles and
    // rows together.
    const qint64 withRows = residentBytes();

    MapState mapState;
    PositionHandler positions(registries, liveTable, config, flags, clock, map, mapState);
    LinkDecoder decoder;
    long reports = 0;
    decoder.events.OnRecvGps = [&](const QString& target, TGpsData& gps) {
        ++reports;
        positions.OnRecvGps(target, gps);
    };
    // Reports start 300 s back, so even the last round, 39 × 5 = 195 s later, is stamped 105 s
    // before now.
    const QByteArray stream = reportStream(terminals, clock.now().addSecs(-300));
    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < stream.size(); at += Chunk) {
        decoder.ProcessReceived(QByteArrayView(stream).sliced(at, qMin(Chunk, stream.size() - at)));
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // One OnRecvGps per framed line; any line the decoder drops or merges shows up here.
    if (reports != long(Vehicles) * Rounds) {
        std::fprintf(stderr, "expected %d reports, got %ld\n", Vehicles * Rounds, reports);
        return 1;
    }
    // Example: 20 480 KiB of growth between 2 000 and 10 000 vehicles gives 20480 / 8000 = 2.56
    // KiB per vehicle.
    const double perVehicle = double(large - small) / 1024.0 / double(all - few);
    std::printf("live_ingest: %d vehicles loaded through the data module, %d in the live table, %ld reports in %lld-byte chunks\n",
                Vehicles, liveTable.rowCount(), reports, static_cast<long long>(Chunk));
    std::printf("  %10.0f reports/s   %6.2f us per report on the main thread   (goal >= 200000 reports/s)\n",
                double(reports) / seconds, seconds * 1e6 / double(reports));
    std::printf("  %10.2f KiB resident per loaded vehicle (slope from %lld to %lld vehicles)   (goal < 4 KiB)\n", perVehicle,
                static_cast<long long>(few), static_cast<long long>(all));
    std::printf("  %10.2f KiB per vehicle with %d live rows on top\n", double(withRows - small) / 1024.0 / double(all - few),
                liveTable.rowCount());
    std::printf("  %ld map-display lines handed on\n", map.lines);
    // Only the memory goal sets the exit code; the report rate is printed but does not fail the
    // run.
    return perVehicle < 4.0 ? 0 : 1;
}
