#include "gbk.h"
#include "linkdecoder.h"
#include "localtimezone.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

// Position lines through the whole receive path (framing, Base64, field split, TGpsData, event)
// in chunks of three sizes, against a plain loop that splits each line on its commas and
// decodes the Base64 payload into a stack buffer. The two take turns round by round and are
// timed on the thread's CPU clock, so that a busy machine slows both alike.
namespace {

constexpr int Lines = 400000;
constexpr int Rounds = 5;
constexpr double Goal = 0.5;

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

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

[[noreturn]] void fail(const char* what, long got, int expected)
{
    std::fprintf(stderr, "%s: expected %d, got %ld\n", what, expected, got);
    std::exit(1);
}

// The least any decoder has to do: find each line, its fields and its Base64 payload.
class Baseline {
public:
    Baseline()
    {
        m_sextets.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) {
            m_sextets[static_cast<unsigned char>(alphabet[i])] = qint8(i);
        }
    }

    // CPU seconds for the stream; every payload must decode.
    double run(const QByteArray& stream, int lines) const
    {
        const double start = cpuSeconds();
        long decoded = 0;
        const char* at = stream.constData();
        const char* const end = at + stream.size();
        while (at < end) {
            const char* lineEnd = static_cast<const char*>(std::memchr(at, '\r', size_t(end - at)));
            const char* fields[5] = {};
            int count = 0;
            for (const char* field = at; field != nullptr && count < 5;) {
                fields[count++] = field;
                const void* comma = std::memchr(field, ',', size_t(lineEnd - field));
                field = comma == nullptr ? nullptr : static_cast<const char*>(comma) + 1;
            }
            if (count == 5 && payloadBytes(fields[3], fields[4] - 1) > 0) {
                ++decoded;
            }
            at = lineEnd + 2;
        }
        const double elapsed = cpuSeconds() - start;
        if (decoded != lines) {
            fail("baseline payloads", decoded, lines);
        }
        return elapsed;
    }

private:
    long payloadBytes(const char* begin, const char* end) const
    {
        char payload[512];
        char* out = payload;
        quint32 bits = 0;
        int count = 0;
        for (const char* at = begin; at < end && *at != '=' && out + 3 <= payload + sizeof payload; ++at) {
            const qint8 sextet = m_sextets[static_cast<unsigned char>(*at)];
            if (sextet < 0) {
                return -1;
            }
            bits = (bits << 6) | quint32(sextet);
            if (++count == 4) {
                *out++ = char(bits >> 16);
                *out++ = char(bits >> 8);
                *out++ = char(bits);
                bits = 0;
                count = 0;
            }
        }
        // The last byte keeps the work from being optimised away.
        return (out - payload) + (out > payload ? out[-1] != 0 : 0);
    }

    std::array<qint8, 256> m_sextets{};
};

// CPU seconds for the stream fed to a fresh decoder in chunks; every line must raise OnRecvGps.
double decode(const QByteArray& stream, int lines, qsizetype chunk)
{
    long events = 0;
    LinkDecoder decoder;
    decoder.events.OnRecvGps = [&](const QString&, TGpsData&) { ++events; };
    const double start = cpuSeconds();
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        decoder.ProcessReceived(QByteArrayView(stream).sliced(at, qMin(chunk, stream.size() - at)));
    }
    const double elapsed = cpuSeconds() - start;
    if (events != lines) {
        fail("decoder events", events, lines);
    }
    return elapsed;
}

struct Run {
    qsizetype chunk;
    const QByteArray* stream;
    int lines;
    double decoderSeconds = 0;
    double baselineSeconds = 0;
};

} // namespace

int main()
{
    // The fleets run on China Standard Time; the figures do not depend on the machine's zone.
    qputenv("TZ", "Asia/Shanghai");
    PinLocalTimeZone();
    const QByteArray stream = positionStream(Lines);
    const QByteArray small = stream.left(stream.indexOf("##", stream.size() / 20));
    const int smallLines = int(small.count("\r\n"));

    Run runs[] = {{1, &small, smallLines}, {1460, &stream, Lines}, {64 * 1024, &stream, Lines}};
    const Baseline baseline;
    for (int round = 0; round < Rounds; ++round) {
        for (Run& run : runs) {
            run.baselineSeconds += baseline.run(*run.stream, run.lines);
            run.decoderSeconds += decode(*run.stream, run.lines, run.chunk);
        }
    }

    std::printf("link_decode: %d position lines, %.1f MB, %d interleaved rounds, CPU time\n", Lines,
                double(stream.size()) / 1e6, Rounds);
    const Run& full = runs[2];
    std::printf("  baseline (comma split + Base64)  %12.0f lines/s\n", Rounds * full.lines / full.baselineSeconds);
    for (const Run& run : runs) {
        const double rate = Rounds * run.lines / run.decoderSeconds;
        std::printf("  decoder, chunks of %6lld bytes  %12.0f lines/s  %.2f of baseline\n",
                    static_cast<long long>(run.chunk), rate, run.baselineSeconds / run.decoderSeconds);
    }
    const double ratio = full.baselineSeconds / full.decoderSeconds;
    std::printf("  decoder/baseline throughput %.2f (goal %.2f): %s\n", ratio, Goal, ratio >= Goal ? "met" : "not met");
    return 0;
}
