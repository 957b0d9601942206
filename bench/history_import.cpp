// The import of a 100 000-row query result into history rows, timed end to end, with the longest
// gap between two progress calls (where the window would get its events) beside it.
#include "historyimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int Rows = 100000;
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("History_bench.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "history_import: cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\"><ROWDATA>\n");
    for (int i = 0; i < Rows; ++i) {
        const int second = i % 86400;
        const QByteArray time = QStringLiteral("20261213T%1:%2:%3")
                                    .arg(second / 3600, 2, 10, QLatin1Char('0'))
                                    .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                                    .arg(second % 60, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        file.write("<ROW MobileID=\"17\" CarCode=\"粤A00017\" GpsTime=\"" + time + "\" RecvTime=\"" + time
                   + "\" Longitude=\"113." + QByteArray::number(200000 + i) + "\" Latitude=\"23.1\" Speed=\"" + QByteArray::number(i % 90)
                   + "\" Head=\"" + QByteArray::number(i % 360) + "\" GpsState=\"ACC开 定位\" UserStatu=\"正常行驶\" Mileages=\""
                   + QByteArray::number(1000 + i / 100.0, 'f', 2)
                   + "\" OilCapacity=\"30\" Temperature=\"20\" Flag=\"0\" GpsId=\"" + QByteArray::number(i) + "\" GpsValid=\"TRUE\"/>\n");
    }
    file.write("</ROWDATA></DATAPACKET>\n");
    file.close();

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    const HistoryImport::Result result = HistoryImport::Run(path, {true, true, 0, 10}, [&](int) {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
        return true;
    });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("history_import: %lld rows in %.2f s (goal under 2 s); longest time between two turns for the "
                "window's events %.1f ms\n",
                static_cast<long long>(result.rows.size()), seconds, double(longestGap) / 1e6);
    return result.rows.size() == Rows && seconds < 2.0 ? 0 : 1;
}
