#include "httprequestparser.h"

#include <cstdint>
#include <cstdlib>

// Any bytes, fed in two pieces: the parser completes requests or fails with a status, and never
// holds more than its limits allow.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = size == 0 ? 0 : qsizetype(data[0]) % qsizetype(size);
    HttpRequestParser parser;
    for (const QByteArrayView piece : {bytes.first(split), bytes.sliced(split)}) {
        parser.feed(piece);
        while (parser.state() == HttpRequestParser::State::Complete) {
            const HttpRequest request = parser.take();
            if (request.body.size() > HttpRequestParser::MaxBody) {
                std::abort();
            }
        }
        if (parser.state() == HttpRequestParser::State::Failed && parser.errorStatus() < 400) {
            std::abort();
        }
    }
    return 0;
}
