#include "localtimezone.h"
#include "serverprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>

// The GPS server's simulated fleet delivered to monitoring seats on loopback: lines per second
// that reach the seats and the server's processor time per line (storing every fix included).
namespace {

const QString Password = QStringLiteral("bench");

// Processor seconds the process has used so far (user and system).
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    // After the name: state is field 3 of the file, utime 14 and stime 15.
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

struct Seat {
    QTcpSocket socket;
    qint64 lines = 0;
    QByteArray carry;
};

void measure(const QString& url, int vehicles, int interval, int seats, int seconds)
{
    ServerProcess server(QStringLiteral(ORVA_GPSSERVER),
                         {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs, u"--simulate"_qs, u"--vehicles"_qs,
                          QString::number(vehicles), u"--interval"_qs, QString::number(interval), u"--alarm-rate"_qs, u"0"_qs});
    if (server.port() == 0) {
        std::fprintf(stderr, "gpsserver did not start\n");
        std::exit(1);
    }
    std::vector<std::unique_ptr<Seat>> all;
    for (int i = 0; i < seats; ++i) {
        auto seat = std::make_unique<Seat>();
        seat->socket.connectToHost(QHostAddress::LocalHost, server.port());
        seat->socket.waitForConnected(5000);
        seat->socket.write("##,0,0," + (u"admin,"_qs + Password + u",bench(6-8-6)"_qs).toLatin1().toBase64() + ",\r\n");
        all.push_back(std::move(seat));
    }
    // Let the fleet settle into its rhythm before counting.
    QElapsedTimer warmUp;
    warmUp.start();
    while (warmUp.elapsed() < qint64(interval) * 1000 + 500) {
        for (auto& seat : all) {
            seat->socket.waitForReadyRead(5);
            seat->socket.readAll();
        }
    }
    const double cpuBefore = cpuSeconds(server.processId());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < qint64(seconds) * 1000) {
        for (auto& seat : all) {
            seat->socket.waitForReadyRead(2);
            seat->lines += seat->socket.readAll().count("\r\n");
        }
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds(server.processId()) - cpuBefore;
    qint64 lines = 0;
    for (auto& seat : all) {
        lines += seat->lines;
    }
    std::printf("  %6d vehicles every %d s to %d seat(s): %8.0f lines/s delivered, server %.2f cores, %5.1f us per line\n",
                vehicles, interval, seats, double(lines) / elapsed, cpu / elapsed, cpu * 1e6 / double(lines));
}

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir directory;
    const QString url = u"sqlite:"_qs + directory.filePath(u"fleet.db"_qs);
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {11, 25000, 0, Password}, 600000)) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    std::printf("gpsserver_fanout: SQLite, every fix stored (track, current and daily last position)\n");
    measure(url, 10000, 5, 4, 15);
    measure(url, 25000, 1, 1, 15);
    return 0;
}
