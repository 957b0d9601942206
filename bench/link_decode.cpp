#include "base64.h"
#include "gbk.h"
#include "linkdecoder.h"
#include "localtimezone.h"

#include <QElapsedTimer>

#include <cstdio>

// Position lines through the whole receive path (framing, Base64, field split, TGpsData, event)
// in chunks of three sizes, against a baseline that only finds line ends and Base64-decodes
// the payloads of the same stream.
namespace {

QByteArray positionStream(int lines)
{
    static const char* const details[] = {"正常行驶", "超速行驶中", "停车", "ACC关停车1小时"};
    QByteArray stream;
    for (int i = 0; i < lines; ++i) {
        const QString payload = QStringLiteral("1380%1,1,%2,%3,%4,%5,%6,2026-12-12 %7,ACC开定位")
                                    .arg(1000000 + i % 5000)
                                    .arg(23.0 + (i % 997) * 0.0001, 0, 'f', 6)
                                    .arg(113.0 + (i % 991) * 0.0001, 0, 'f', 6)
                                    .arg(i % 120)
                                    .arg(i % 360)
                                    .arg(QString::fromUtf8(details[i % 4]))
                                    .arg(QTime(8, 0).addSecs(i % 36000).toString(u"HH:mm:ss"));
        stream += "##,5,0," + Gbk::encode(payload).toBase64() + ",\r\n";
    }
    return stream;
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double decodeRate(const QByteArray& stream, int lines, qsizetype chunk)
{
    long events = 0;
    LinkDecoder decoder;
    decoder.events.OnRecvGps = [&](const QString&, TGpsData&) { ++events; };
    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        decoder.ProcessReceived(QByteArrayView(stream).sliced(at, qMin(chunk, stream.size() - at)));
    }
    const double elapsed = seconds(timer);
    if (events != lines) {
        std::fprintf(stderr, "expected %d events, got %ld\n", lines, events);
        std::exit(1);
    }
    return lines / elapsed;
}

double baselineRate(const QByteArray& stream, int lines)
{
    QByteArray payload;
    long decoded = 0;
    QElapsedTimer timer;
    timer.start();
    const QByteArrayView all(stream);
    for (qsizetype at = 0; at < all.size();) {
        const qsizetype end = all.indexOf("\r\n", at);
        const QByteArrayView line = all.sliced(at, end - at);
        const qsizetype field = line.indexOf(',', line.indexOf(',', line.indexOf(',') + 1) + 1) + 1;
        decoded += Base64::decode(line.sliced(field, line.size() - field - 1), payload) ? 1 : 0;
        at = end + 2;
    }
    const double elapsed = seconds(timer);
    if (decoded != lines) {
        std::fprintf(stderr, "baseline decoded %ld of %d\n", decoded, lines);
        std::exit(1);
    }
    return lines / elapsed;
}

} // namespace

int main()
{
    PinLocalTimeZone();
    constexpr int Lines = 400000;
    const QByteArray stream = positionStream(Lines);
    const QByteArray small = stream.left(stream.indexOf("##", stream.size() / 20));
    const int smallLines = int(small.count("\r\n"));

    const double baseline = baselineRate(stream, Lines);
    std::printf("link_decode: %d position lines, %.1f MB\n", Lines, stream.size() / 1e6);
    std::printf("  baseline (line ends + Base64) %12.0f lines/s\n", baseline);
    for (const qsizetype chunk : {qsizetype(1), qsizetype(1460), qsizetype(64 * 1024)}) {
        const double rate = chunk == 1 ? decodeRate(small, smallLines, chunk) : decodeRate(stream, Lines, chunk);
        std::printf("  chunks of %6lld bytes         %12.0f lines/s  %.2f of baseline\n", static_cast<long long>(chunk),
                    rate, rate / baseline);
    }
    return 0;
}
