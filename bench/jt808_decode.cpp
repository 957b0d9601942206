#include "jt808frame.h"
#include "jt808framing.h"
#include "jt808location.h"
#include "jt808messages.h"
#include "localtimezone.h"
#include "procfs.h"
#include "threadcpu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Location frames of both editions through the whole receive path (stream framing, unescaping,
// check code, header, the location with its additional items), against a plain loop that finds
// each frame, unescapes it into a stack buffer, checks its code and reads the fixed fields. The
// two take turns round by round and are timed on the thread's CPU clock.
namespace {

constexpr int Frames = 300000;
constexpr int Rounds = 5;
constexpr double Goal = 0.5;

QByteArray locationStream(int frames)
{
    QByteArray stream;
    const QDateTime start(QDate(2026, 12, 12), QTime(8, 0));
    for (int i = 0; i < frames; ++i) {
        Jt808Location location;
        location.alarm = i % 50 == 0 ? Jt808Alarm::Overspeed : 0;
        location.status = Jt808Status::AccOn | Jt808Status::Located;
        location.latitude = 23.0 + (i % 997) * 0.0001;
        location.longitude = 113.0 + (i % 991) * 0.0001;
        location.altitude = quint16(i % 200);
        location.speed = (i % 1200) / 10.0;
        location.direction = i % 360;
        location.time = start.addSecs(i % 36000).toMSecsSinceEpoch();
        location.mileage = 1000 + i % 5000;
        location.fuel = 40.5;
        location.signalStrength = 25;
        location.satellites = 11;
        Jt808Header header;
        header.messageId = Jt808Id::Location;
        header.edition = i % 2 == 0 ? Jt808Edition::V2013 : Jt808Edition::V2019;
        header.phone = QString::number(13800000000LL + i % 5000);
        // Serials 0x7e and 0x7d are escaped, as any such byte is.
        header.serial = quint16(i);
        stream += EncodeJt808Frame(header, Jt808LocationBody(location));
    }
    return stream;
}

[[noreturn]] void fail(const char* what, long got, int expected)
{
    std::fprintf(stderr, "%s: expected %d, got %ld\n", what, expected, got);
    std::exit(1);
}

quint32 dword(const unsigned char* at)
{
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3];
}

// The least any decoder does: find each frame, undo its escapes, check its code, read the
// position's fixed fields.
double baseline(const QByteArray& stream, int frames)
{
    const double start = threadCpuSeconds();
    long read = 0;
    quint64 sum = 0;
    const char* at = stream.constData();
    const char* const end = at + stream.size();
    unsigned char frame[Jt808::MaxEscapedFrame];
    while (at < end) {
        at = static_cast<const char*>(std::memchr(at, Jt808::Flag, size_t(end - at)));
        if (at == nullptr) {
            break;
        }
        const char* close = static_cast<const char*>(std::memchr(at + 1, Jt808::Flag, size_t(end - at - 1)));
        qsizetype length = 0;
        for (const char* byte = at + 1; byte < close; ++byte) {
            frame[length++] = *byte == Jt808::Escape ? (*++byte == 0x02 ? Jt808::Flag : Jt808::Escape) : quint8(*byte);
        }
        unsigned char code = 0;
        for (qsizetype i = 0; i + 1 < length; ++i) {
            code ^= frame[i];
        }
        const bool v2019 = (frame[2] & 0x40) != 0;
        const unsigned char* body = frame + (v2019 ? 17 : 12);
        if (code == frame[length - 1]) {
            sum += dword(body + 8) + dword(body + 12) + body[21] + body[27];
            ++read;
        }
        at = close + 1;
    }
    const double elapsed = threadCpuSeconds() - start;
    if (read != frames || sum == 0) {
        fail("baseline frames", read, frames);
    }
    return elapsed;
}

double decode(const QByteArray& stream, int frames)
{
    long read = 0;
    Jt808Framing framing;
    Jt808Frame frame;
    framing.onFrame = [&](QByteArrayView escaped) {
        if (DecodeJt808Frame(escaped, frame).isEmpty() && ReadJt808Location(frame.body).ok()) {
            ++read;
        }
    };
    const double start = threadCpuSeconds();
    constexpr qsizetype Chunk = 16 * 1024;
    for (qsizetype at = 0; at < stream.size(); at += Chunk) {
        framing.append(QByteArrayView(stream).sliced(at, qMin(Chunk, stream.size() - at)));
    }
    const double elapsed = threadCpuSeconds() - start;
    if (read != frames) {
        fail("decoded frames", read, frames);
    }
    return elapsed;
}

} // namespace

int main()
{
    // Terminals keep Beijing time; the figures do not depend on the machine's zone.
    qputenv("TZ", "Asia/Shanghai");
    PinLocalTimeZone();
    const QByteArray stream = locationStream(Frames);
    std::vector<double> ratios;
    std::vector<double> rates;
    double baselineRate = 0;
    for (int round = 0; round < Rounds; ++round) {
        const double plain = baseline(stream, Frames);
        const double full = decode(stream, Frames);
        ratios.push_back(plain / full);
        rates.push_back(Frames / full);
        baselineRate = std::max(baselineRate, Frames / plain);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(rates.begin(), rates.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("jt808_decode: %d location frames (2013 and 2019), %.1f MB, %d interleaved rounds, CPU time, load %s\n", Frames,
                double(stream.size()) / 1e6, Rounds, loadAverage().constData());
    std::printf("  baseline (unescape, check code, fixed fields)  best %12.0f frames/s\n", baselineRate);
    std::printf("  decoder  min %.0f  median %.0f  max %.0f frames/s\n", rates.front(), rates[rates.size() / 2], rates.back());
    std::printf("  decoder/baseline  min %.2f  median %.2f  max %.2f (goal %.2f): %s\n", ratios.front(), median, ratios.back(), Goal,
                median >= Goal ? "met" : "not met");
    return median >= Goal ? 0 : 1;
}
