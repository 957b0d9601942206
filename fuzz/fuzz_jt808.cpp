#include "jt808frame.h"
#include "jt808framing.h"
#include "jt808location.h"
#include "jt808messages.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename T>
void checkRead(const Jt808Read<T>& read)
{
    if (!read.ok() && read.error.isEmpty()) {
        std::abort();
    }
}

// The hemisphere bits go by the coordinates' signs, which a zero coordinate has not.
bool sameLocation(const Jt808Location& a, const Jt808Location& b)
{
    constexpr quint32 Hemispheres = Jt808Status::South | Jt808Status::West;
    return a.alarm == b.alarm && (a.status & ~Hemispheres) == (b.status & ~Hemispheres) && a.latitude == b.latitude && a.longitude == b.longitude
           && a.altitude == b.altitude && a.speed == b.speed && a.direction == b.direction && a.time == b.time && a.mileage == b.mileage
           && a.fuel == b.fuel && a.recorderSpeed == b.recorderSpeed && a.vehicleSignals == b.vehicleSignals && a.ioStatus == b.ioStatus
           && a.analog == b.analog && a.signalStrength == b.signalStrength && a.satellites == b.satellites;
}

// Within the globe and the compass, and written back it reads the same.
void checkLocation(const Jt808Location& location)
{
    if (location.latitude < -90 || location.latitude > 90 || location.longitude < -180 || location.longitude > 180
        || location.direction < 0 || location.direction > 359) {
        std::abort();
    }
    const Jt808Read<Jt808Location> again = ReadJt808Location(Jt808LocationBody(location));
    if (!again.ok() || !sameLocation(again.value, location)) {
        std::abort();
    }
}

void readEveryMessage(QByteArrayView body)
{
    const Jt808Read<Jt808Location> location = ReadJt808Location(body);
    checkRead(location);
    if (location.ok()) {
        checkLocation(location.value);
    }
    const Jt808Read<Jt808LocationAnswer> answer = ReadJt808LocationAnswer(body);
    checkRead(answer);
    if (answer.ok()) {
        checkLocation(answer.value.location);
    }
    const Jt808Read<Jt808LocationBatch> batch = ReadJt808LocationBatch(body);
    checkRead(batch);
    if (batch.ok()) {
        for (const Jt808Location& item : batch.value.locations) {
            checkLocation(item);
        }
    }
    checkRead(ReadJt808GeneralResponse(body));
    checkRead(ReadJt808RegistrationResponse(body));
    checkRead(ReadJt808Parameters(body));
    checkRead(ReadJt808Tracking(body));
    checkRead(ReadJt808AlarmConfirmation(body));
    for (const Jt808Edition edition : {Jt808Edition::V2013, Jt808Edition::V2019}) {
        checkRead(ReadJt808Registration(body, edition));
        checkRead(ReadJt808Authentication(body, edition));
        checkRead(ReadJt808Text(body, edition));
        checkRead(ReadJt808DoorControl(body, edition));
    }
}

bool sameHeader(const Jt808Header& a, const Jt808Header& b)
{
    return a.messageId == b.messageId && a.edition == b.edition && a.protocolVersion == b.protocolVersion
           && a.encryption == b.encryption && a.phone == b.phone && a.serial == b.serial && a.packageCount == b.packageCount
           && a.packageIndex == b.packageIndex;
}

// A frame that decodes encodes to one flagged frame that decodes to the same.
void checkFrame(QByteArrayView escaped)
{
    const Jt808Read<Jt808Frame> frame = DecodeJt808Frame(escaped);
    checkRead(frame);
    if (!frame.ok()) {
        return;
    }
    if (frame.value.body.size() > Jt808::MaxBodyLength) {
        std::abort();
    }
    const QByteArray encoded = EncodeJt808Frame(frame.value.header, frame.value.body);
    if (encoded.size() < 2 || encoded.front() != Jt808::Flag || encoded.back() != Jt808::Flag) {
        std::abort();
    }
    const QByteArrayView inner = QByteArrayView(encoded).sliced(1, encoded.size() - 2);
    if (inner.contains(Jt808::Flag)) {
        std::abort();
    }
    const Jt808Read<Jt808Frame> again = DecodeJt808Frame(inner);
    if (!again.ok() || !sameHeader(again.value.header, frame.value.header) || again.value.body != frame.value.body) {
        std::abort();
    }
    readEveryMessage(frame.value.body);
}

struct Cut {
    QList<QByteArray> runs;
    qsizetype dropped = 0;
    qsizetype delivered = 0;
    qsizetype buffered = 0;
};

Cut cut(QByteArrayView bytes, qsizetype chunk)
{
    Cut result;
    Jt808Framing framing;
    framing.onFrame = [&](QByteArrayView escaped) {
        if (escaped.isEmpty() || escaped.size() > Jt808::MaxEscapedFrame || escaped.contains(Jt808::Flag)) {
            std::abort();
        }
        result.runs.append(escaped.toByteArray());
        result.delivered += escaped.size();
    };
    framing.onDropped = [&](qsizetype count) {
        if (count <= 0) {
            std::abort();
        }
        result.dropped += count;
    };
    for (qsizetype from = 0; from < bytes.size(); from += chunk) {
        framing.append(bytes.sliced(from, qMin(chunk, bytes.size() - from)));
    }
    result.buffered = framing.bufferedSize();
    return result;
}

} // namespace

// Any bytes from a terminal: every byte is a flag, in a run, dropped or still waiting, and the
// runs do not depend on how the stream is cut into chunks; every run that decodes encodes back to
// itself, and every reader of every body either reads values in range or says why not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Cut whole = cut(bytes, qMax<qsizetype>(bytes.size(), 1));
    const Cut single = cut(bytes, 1);
    if (whole.runs != single.runs || whole.dropped != single.dropped || whole.buffered != single.buffered) {
        std::abort();
    }
    if (bytes.count(Jt808::Flag) + whole.delivered + whole.dropped + whole.buffered != bytes.size()) {
        std::abort();
    }
    for (const QByteArray& run : whole.runs) {
        checkFrame(run);
    }
    // The bytes as a body too: a fuzzer seldom makes a check code come out right.
    readEveryMessage(bytes);
    return 0;
}
