#include "backends.h"
#include "base64.h"
#include "localtimezone.h"
#include "procfs.h"
#include "serverprocess.h"
#include "storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <cstdio>

// The GPS server's simulated fleet delivered to monitoring seats on loopback, every fix stored
// (track, current and daily last position) in a track table that already holds many fixes. The
// lines each seat gets are counted against the fixes the server stored in the same seconds: a
// seat that misses any, or is dropped, has failed.
namespace {

const QString Password = QStringLiteral("bench");
// Every twentieth vehicle of the simulator is silent: 50 001 of these report.
constexpr int Vehicles = 52632;
constexpr int Reporting = Vehicles - Vehicles / 20;
constexpr int Seats = 4;
constexpr int IntervalSeconds = 1;
constexpr int MeasuredSeconds = 60;
// Fixes in the track table before the run: yesterday, the fleet reporting every ten minutes.
constexpr qint64 PrefilledFixes = qint64(Vehicles) * 24 * 6;

// One monitoring seat: counts the position reports whose GPS time falls in the measured seconds.
class Seat {
public:
    explicit Seat(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(5000);
        m_socket.write("##,0,0," + (u"admin,"_qs + Password + u",bench(6-8-6)"_qs).toLatin1().toBase64() + ",\r\n");
    }

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool loggedOn() const { return m_loggedOn; }
    qint64 counted() const { return m_counted; }
    // The GPS time of the newest position report so far.
    const QByteArray& latest() const { return m_latest; }

    void read(const QByteArray& from, const QByteArray& until)
    {
        m_buffer += m_socket.readAll();
        qsizetype start = 0;
        for (qsizetype end = m_buffer.indexOf("\r\n", start); end >= 0; end = m_buffer.indexOf("\r\n", start)) {
            count(QByteArrayView(m_buffer).sliced(start, end - start), from, until);
            start = end + 2;
        }
        m_buffer.remove(0, start);
    }

    void waitForData(int ms) { m_socket.waitForReadyRead(ms); }

private:
    // "##,5,0,<Base64>," : the GPS date and the time follow the seventh comma of the payload.
    void count(QByteArrayView line, const QByteArray& from, const QByteArray& until)
    {
        if (line.startsWith("##,0,1,")) {
            m_loggedOn = true;
            return;
        }
        if (!line.startsWith("##,5,0,")) {
            return;
        }
        const QByteArrayView encoded = line.sliced(7).chopped(1);
        if (!Base64::decode(encoded, m_payload)) {
            return;
        }
        qsizetype at = 0;
        for (int comma = 0; comma < 7 && at >= 0; ++comma) {
            at = m_payload.indexOf(',', at) + 1;
            at = at == 0 ? -1 : at;
        }
        if (at < 0 || at + 19 > m_payload.size()) {
            return;
        }
        m_time = m_payload.sliced(at, 19);
        m_time[10] = ' ';
        m_counted += m_time >= from && m_time < until ? 1 : 0;
        if (m_time > m_latest) {
            m_latest = m_time;
        }
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QByteArray m_payload;
    QByteArray m_time;
    QByteArray m_latest;
    qint64 m_counted = 0;
    bool m_loggedOn = false;
};

QByteArray timeText(const QDateTime& time)
{
    return time.toString(u"yyyy-MM-dd HH:mm:ss"_qs).toLatin1();
}

// Yesterday's fixes for every vehicle, written by the database itself.
void prefill(Storage& storage, qint64 fixes)
{
    const qint64 step = 86400 / (fixes / Vehicles);
    const QString columns = u"MobileID, CarCode, GpsTime, RecvTime, Longitude, Latitude, Speed, Head, GpsState, UserStatu, "
                            "Mileages, OilCapacity, Temperature, Flag, GpsValid"_qs;
    const QString values = u"113.27, 23.12, 40, 90, 'ACC开 定位', '正常行驶', 0, 0, 0, '0', 'TRUE'"_qs;
    if (storage.dialect() == Storage::Dialect::PostgreSQL) {
        storage.execute(u"INSERT INTO GpsTrack (%1) SELECT v, 'bench', t, t, %2 FROM generate_series(1, %3) v, "
                        "generate_series(current_date - 1, current_date - interval '1 second', interval '%4 seconds') t"_qs
                            .arg(columns, values)
                            .arg(Vehicles)
                            .arg(step));
        storage.execute(u"ANALYZE GpsTrack"_qs);
        return;
    }
    storage.inTransaction([&] {
        storage.execute(u"WITH RECURSIVE v(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM v WHERE n < %3), "
                        "s(k) AS (SELECT 0 UNION ALL SELECT k + %4 FROM s WHERE k + %4 < 86400), "
                        "t(at) AS (SELECT datetime('now', 'localtime', 'start of day', '-1 day', k || ' seconds') FROM s) "
                        "INSERT INTO GpsTrack (%1) SELECT n, 'bench', at, at, %2 FROM t, v"_qs.arg(columns, values)
                            .arg(Vehicles)
                            .arg(step));
    });
}

qint64 storedFixes(const QString& url, const QByteArray& from, const QByteArray& until)
{
    return Storage::open(url)
        ->query(u"SELECT COUNT(*) AS n FROM GpsTrack WHERE GpsTime >= ? AND GpsTime < ?"_qs,
                {QString::fromLatin1(from), QString::fromLatin1(until)}, {{u"n"_qs, ColumnType::Integer}})
        .rows.value(0)
        .value(0)
        .toLongLong();
}

bool measure(const char* backend, const QString& url)
{
    QElapsedTimer setUp;
    setUp.start();
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), url, {11, Vehicles, 0, Password}, 1800000)) {
        std::fprintf(stderr, "seeding %s failed\n", backend);
        return false;
    }
    prefill(*Storage::open(url), PrefilledFixes);
    std::printf("  %-10s %d vehicles seeded, %lld fixes in the track before the run, in %.0f s\n", backend, Vehicles,
                static_cast<long long>(PrefilledFixes), double(setUp.elapsed()) / 1000);
    std::fflush(stdout);
    ServerProcess server(QStringLiteral(ORVA_GPSSERVER), {u"--db"_qs, url, u"--listen"_qs, u"127.0.0.1:0"_qs, u"--simulate"_qs,
                                                          u"--vehicles"_qs, QString::number(Vehicles), u"--interval"_qs,
                                                          QString::number(IntervalSeconds), u"--alarm-rate"_qs, u"0"_qs});
    if (server.port() == 0) {
        std::fprintf(stderr, "gpsserver on %s did not start\n", backend);
        return false;
    }
    std::vector<std::unique_ptr<Seat>> seats;
    for (int i = 0; i < Seats; ++i) {
        seats.push_back(std::make_unique<Seat>(server.port()));
    }
    const auto readAll = [&](const QByteArray& from, const QByteArray& until, qint64 forMs,
                             const std::function<bool()>& done = [] { return false; }) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < forMs && !done()) {
            for (const std::unique_ptr<Seat>& seat : seats) {
                seat->waitForData(1);
                seat->read(from, until);
            }
        }
    };
    // The log-ons, then a few rounds of the fleet before the counted seconds begin.
    readAll({}, {}, 60000, [&] {
        return std::all_of(seats.begin(), seats.end(), [](const std::unique_ptr<Seat>& seat) { return seat->loggedOn(); });
    });
    const QDateTime start = QDateTime::currentDateTime().addSecs(3);
    const QDateTime firstCounted(start.date(), QTime(start.time().hour(), start.time().minute(), start.time().second()));
    const QByteArray from = timeText(firstCounted);
    const QByteArray until = timeText(firstCounted.addSecs(MeasuredSeconds));
    readAll(from, until, QDateTime::currentDateTime().msecsTo(firstCounted));
    const double cpuBefore = processCpuSeconds(server.processId());
    QElapsedTimer measured;
    measured.start();
    readAll(from, until, qint64(MeasuredSeconds) * 1000);
    const double cpu = processCpuSeconds(server.processId()) - cpuBefore;
    const double elapsed = double(measured.nsecsElapsed()) / 1e9;
    // How far behind each seat's reading was when the counted seconds ended: a seat more than a
    // round behind gets only the newest position of each vehicle.
    std::vector<qint64> behind;
    for (const std::unique_ptr<Seat>& seat : seats) {
        behind.push_back(QDateTime::fromString(QString::fromLatin1(seat->latest()), u"yyyy-MM-dd HH:mm:ss"_qs)
                             .secsTo(QDateTime::currentDateTime()));
    }
    // Lines of the last counted seconds still on their way: a seat has them all once it has a
    // later one, its lines coming in order.
    const QByteArray after = timeText(firstCounted.addSecs(MeasuredSeconds + 1));
    readAll(from, until, 60000, [&] {
        return std::all_of(seats.begin(), seats.end(), [&](const std::unique_ptr<Seat>& seat) { return seat->latest() >= after; });
    });
    bool connected = true;
    for (const std::unique_ptr<Seat>& seat : seats) {
        connected = connected && seat->connected();
    }
    if (server.stop(SIGTERM, 120000) != 0) {
        std::fprintf(stderr, "gpsserver on %s did not stop cleanly\n", backend);
        return false;
    }
    const qint64 produced = storedFixes(url, from, until);
    std::printf("  %-10s %d vehicles reporting every %d s, %d seats, %d s: %.0f fixes/s produced and stored, server %.2f cores\n",
                backend, Reporting, IntervalSeconds, Seats, MeasuredSeconds, double(produced) / MeasuredSeconds, cpu / elapsed);
    bool complete = connected;
    for (int i = 0; i < Seats; ++i) {
        const qint64 delivered = seats[size_t(i)]->counted();
        complete = complete && delivered == produced;
        std::printf("  %-10s   seat %d: %.0f lines/s delivered, %lld of %lld (%.2f %%), %lld s behind at the end%s\n", backend,
                    i + 1, double(delivered) / MeasuredSeconds, static_cast<long long>(delivered), static_cast<long long>(produced),
                    produced == 0 ? 0.0 : 100.0 * double(delivered) / double(produced), static_cast<long long>(behind[size_t(i)]),
                    seats[size_t(i)]->connected() ? "" : ", DROPPED");
    }
    const bool met = complete && double(produced) >= 0.99 * Reporting * MeasuredSeconds / IntervalSeconds && cpu / elapsed < 1;
    std::printf("  %-10s goal 50000 vehicles reporting every second (50000 fixes/s stored), delivered complete to %d seats, "
                "under one core: %s\n",
                backend, Seats, met ? "met" : "NOT met");
    std::fflush(stdout);
    return complete;
}

} // namespace

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    std::printf("gpsserver_fanout: every fix stored (track, current and daily last position) and sent to each seat\n");
    return MeasureOnBothBackends(measure) ? 0 : 1;
}
