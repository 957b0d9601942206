#include "carinfo.h"
#include "clock.h"
#include "gbk.h"
#include "linkdecoder.h"
#include "livetablemodel.h"
#include "localtimezone.h"
#include "maphandoff.h"
#include "monitorflags.h"
#include "positionhandler.h"
#include "registries.h"
#include "sysconfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

// Position reports through the whole live path: the link's receive path (framing, Base64,
// fields), the position handler (record, refresh rules, map lines) and the live table model,
// with 50 000 vehicles loaded and 5 000 of them in the live table. Also the resident memory
// each loaded vehicle costs.
namespace {

constexpr int Vehicles = 50000;
constexpr int LiveVehicles = 5000;
constexpr int Rounds = 8;
constexpr qsizetype Chunk = 1460;

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

QString terminalOf(int index)
{
    return QStringLiteral("1380%1").arg(1000000 + index);
}

// A vehicle with the texts a real fleet's records carry.
std::unique_ptr<TCarInfo> vehicle(int index)
{
    auto car = std::make_unique<TCarInfo>();
    car->vehicleId = index + 1;
    car->plate = QStringLiteral("粤B%1").arg(index, 5, 10, QLatin1Char('0'));
    car->vehicleName = QStringLiteral("货车%1").arg(index);
    car->vehicleType = QStringLiteral("重型货车");
    car->vehicleColour = QStringLiteral("白色");
    car->terminalNumber = terminalOf(index);
    car->terminalNumberCopy = car->terminalNumber;
    car->simNumber = QStringLiteral("1440%1").arg(2000000 + index);
    car->customerId = QString::number(28 + index % 100);
    car->contact1 = QStringLiteral("张%1").arg(index % 1000);
    car->ownerName = car->contact1;
    car->phone1 = QStringLiteral("1390%1").arg(3000000 + index);
    car->ownerPhone = car->phone1;
    car->queryPassword = QStringLiteral("123456");
    car->terminalTypeName = QStringLiteral("GT-200");
    car->contactAddress = QStringLiteral("广州市天河区体育西路%1号").arg(index % 500);
    car->ownerAddress = car->contactAddress;
    car->engineNumber = QStringLiteral("EN%1").arg(index, 8, 10, QLatin1Char('0'));
    car->chassisNumber = QStringLiteral("LVS%1").arg(index, 10, 10, QLatin1Char('0'));
    car->installationTimeText = QStringLiteral("2025-03-01 10:00:00");
    car->serviceStartText = car->installationTimeText;
    car->serviceEndText = QStringLiteral("2027-03-01 10:00:00");
    car->communicationLink = QStringLiteral("TCP");
    car->contractNumber = QStringLiteral("粤交运管%1").arg(28 + index % 100);
    return car;
}

QByteArray reportStream(const QDateTime& start)
{
    QByteArray stream;
    for (int round = 0; round < Rounds; ++round) {
        const QString when = start.addSecs(round * 5).toString(u"yyyy-MM-dd HH:mm:ss");
        for (int index = 0; index < Vehicles; ++index) {
            const QString payload = QStringLiteral("%1,1,%2,%3,%4,%5,正常行驶,%6,ACC开定位")
                                        .arg(terminalOf(index))
                                        .arg(23.0 + (index % 997) * 0.0001, 0, 'f', 6)
                                        .arg(113.0 + (index % 991) * 0.0001, 0, 'f', 6)
                                        .arg((index + round) % 90)
                                        .arg((index * 7 + round) % 360)
                                        .arg(when);
            stream += "##,5,0," + Gbk::encode(payload).toBase64() + ",\r\n";
        }
    }
    return stream;
}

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
    SystemClock clock;
    SysConfig config;
    MonitorFlags flags;
    CountedLines map;

    const qint64 before = residentBytes();
    Registries registries;
    for (int index = 0; index < Vehicles; ++index) {
        std::unique_ptr<TCarInfo> car = vehicle(index);
        const QString key = car->terminalNumber;
        registries.AddVehicle(std::move(car), key);
    }
    const qint64 loaded = residentBytes();
    LiveTableModel liveTable;
    for (int index = 0; index < Vehicles; index += Vehicles / LiveVehicles) {
        liveTable.AddToLiveTable(*registries.vehicles.at(index));
    }
    const qint64 withRows = residentBytes();

    PositionHandler positions(registries, liveTable, config, flags, clock, map);
    LinkDecoder decoder;
    long reports = 0;
    decoder.events.OnRecvGps = [&](const QString& target, TGpsData& gps) {
        ++reports;
        positions.OnRecvGps(target, gps);
    };
    const QByteArray stream = reportStream(clock.now().addSecs(-60));
    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < stream.size(); at += Chunk) {
        decoder.ProcessReceived(QByteArrayView(stream).sliced(at, qMin(Chunk, stream.size() - at)));
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (reports != long(Vehicles) * Rounds) {
        std::fprintf(stderr, "expected %d reports, got %ld\n", Vehicles * Rounds, reports);
        return 1;
    }
    std::printf("live_ingest: %d vehicles loaded, %d in the live table, %ld reports in %lld-byte chunks\n", Vehicles,
                liveTable.rowCount(), reports, static_cast<long long>(Chunk));
    std::printf("  %10.0f reports/s   %6.2f us per report on the main thread   (goal >= 200000 reports/s)\n",
                double(reports) / seconds, seconds * 1e6 / double(reports));
    std::printf("  %10.2f KiB resident per loaded vehicle, %.2f KiB with the live rows   (goal < 6 KiB)\n",
                double(loaded - before) / 1024.0 / Vehicles, double(withRows - before) / 1024.0 / Vehicles);
    std::printf("  %ld map-display lines handed on\n", map.lines);
    return 0;
}
