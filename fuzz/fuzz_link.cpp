#include "base64.h"
#include "commafields.h"
#include "linkdecoder.h"
#include "linkfields.h"
#include "linksender.h"
#include "textutil.h"

#include <cstdint>
#include <cstdlib>

namespace {

class NullSender final : public LinkSender {
public:
    int SendData(int, int, const QString&, const QString&) override { return 10001; }
};

void assignAll(LinkEvents& e)
{
    e.OnRecvGps = [](const QString&, TGpsData&) {};
    e.OnRecvLogResult = [](bool, int, int, const QString&, int) {};
    e.OnRecvOperation = [](const QString&, int, const QString&, const QString&) {};
    e.OnRecvAlarmOperation = [](const QString&, TAlarmData&) {};
    e.OnRecvOtherData = [](const QString&) {};
    e.OnRecvGpsSendResult = [](const QString&, int, const QString&) {};
    e.OnRecvOtherClientInfo = [](int, TGpsClientInfo&) {};
    e.OnRecvOtherClientDisconnect = [](int, const QString&) {};
    e.OnRecvOtherOperation = [](int, const QString&, const QString&, const QString&, const QString&, const QString&) {};
    e.OnRecvMobleInfo = [](TMobleUnitInfo) {};
    e.OnRecvImageInfo = [](const QString&, const QString&, qint64, qint64, qint64, const QByteArray&, const QString&) {};
    e.OnRecvImageInfoNew = [](const QString&, const QByteArray&) {};
    e.OnRecvCtiServerResult = [](int, const QString&) {};
}

// The envelope, read straight where it can be, opens the body as the comma rule does.
void checkEnvelope(QByteArrayView body)
{
    const LinkEnvelope envelope(body);
    const CommaFields line(body);
    QByteArray payload;
    const bool valid = Base64::decode(line[3], payload);
    if (envelope.isValid() != valid || envelope.kind() != LinkKind{ParseIntegerOr(line[1], -1), ParseIntegerOr(line[2], -1)}
        || (valid && envelope.payload() != payload)) {
        std::abort();
    }
}

} // namespace

// The input is cut into chunks, each led by a byte giving its length; every line of every
// chunk is framed and dispatched with all events assigned. The buffer never outgrows its limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkEnvelope(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    NullSender sender;
    LinkDecoder decoder;
    decoder.IsLocalClient = true;
    decoder.DebugEcho = size % 2 == 1;
    decoder.sender = &sender;
    assignAll(decoder.events);

    size_t at = 0;
    while (at < size) {
        const size_t length = qMin<size_t>(size_t(data[at]) + 1, size - at - 1);
        ++at;
        decoder.ProcessReceived(QByteArrayView(reinterpret_cast<const char*>(data + at), qsizetype(length)));
        at += length;
        if (decoder.bufferedSize() > LinkDecoder::MaxBuffer + 256) {
            std::abort();
        }
    }
    return 0;
}
