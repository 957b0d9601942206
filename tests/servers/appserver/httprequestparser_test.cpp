/*
 * Tests HttpRequestParser. Bytes are fed in any chunking, requests are taken out while the state
 * is Complete, and on failure the state is Failed with an HTTP status to answer with. Malformed
 * request lines and headers, an unknown version, an oversized length or line, and the keep-alive
 * rules of HTTP/1.0 and 1.1 are covered.
 */
#include "httprequestparser.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpRequestParser, ReadsRequestsOneAfterAnotherInAnyChunking)
{
    // The CRLF between "abc" and the second request line must be skipped rather than read as an
    // empty request line.
    const QByteArray stream = "POST /a HTTP/1.1\r\nContent-Length: 3\r\nAuthorization: Bearer x\r\n\r\nabc"
                              "\r\nPOST /b HTTP/1.0\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n";
    // One byte at a time, 7 at a time and all at once, so partial lines and bodies must carry
    // across feeds.
    for (qsizetype chunk : {qsizetype(1), qsizetype(7), stream.size()}) {
        HttpRequestParser parser;
        QList<HttpRequest> requests;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            parser.feed(QByteArrayView(stream).sliced(at, qMin(chunk, stream.size() - at)));
            // A loop, because one feed can complete more than one request, as the whole-stream
            // chunk does.
            while (parser.state() == HttpRequestParser::State::Complete) {
                requests.append(parser.take());
            }
        }
        ASSERT_EQ(requests.size(), 2) << chunk;
        EXPECT_EQ(requests[0].target, "/a");
        EXPECT_EQ(requests[0].body, "abc");
        EXPECT_EQ(requests[0].header("authorization"), "Bearer x");
        EXPECT_TRUE(requests[0].keepAlive());
        EXPECT_EQ(requests[1].target, "/b");
        // HTTP/1.0 stays open here only because of "Connection: keep-alive".
        EXPECT_TRUE(requests[1].keepAlive());
        EXPECT_FALSE(parser.hasPartialRequest());
    }
}

TEST(HttpRequestParser, RefusesWhatItWillNotHold)
{
    // Two Content-Length headers, a header without a colon, an empty header name, a double space
    // in the request line, HTTP/3 (505, the only version refusal), a non-HTTP protocol, a length
    // beyond 64 bits, and 9000 bytes with no line end.
    const std::pair<QByteArray, int> cases[] = {
        {"GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n: empty name\r\n\r\n", 400},
        {"GET  / HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/3\r\n\r\n", 505},
        {"GET / FTP\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
        {QByteArray(9000, 'a'), 400},
    };
    for (const auto& [request, status] : cases) {
        HttpRequestParser parser;
        EXPECT_EQ(parser.feed(request), HttpRequestParser::State::Failed) << request.left(60).toStdString();
        EXPECT_EQ(parser.errorStatus(), status) << request.left(60).toStdString();
    }
}

TEST(HttpRequestParser, HttpOneZeroClosesUnlessAskedToKeepAlive)
{
    HttpRequestParser parser;
    // HTTP/1.0 without a Connection header closes after its answer.
    ASSERT_EQ(parser.feed("GET / HTTP/1.0\r\n\r\n"), HttpRequestParser::State::Complete);
    EXPECT_FALSE(parser.take().keepAlive());
    // The same parser keeps working after take, and "Close" is matched without regard to case.
    ASSERT_EQ(parser.feed("GET / HTTP/1.1\r\nConnection: Close\r\n\r\n"), HttpRequestParser::State::Complete);
    EXPECT_FALSE(parser.take().keepAlive());
}

} // namespace
