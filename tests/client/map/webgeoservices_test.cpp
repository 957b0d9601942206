/*
 * Checks WebGeoServices end to end against StubServer, a loopback HTTP server in the same thread.
 * Each test points the SysConfig service addresses at the stub, scripts its answers, makes a
 * conversion or address call, and compares the returned string with the request lines the stub
 * recorded. The stub can only answer while the client's EventLoopWait pumps the event loop, so
 * each call finishes before the test goes on. geo is built from the fixture's config, and tests
 * edit config after that and expect the next call to use the change.
 */
#include "mapproxy.h"
#include "pumpwait.h"
#include "sysconfig.h"
#include "testtcpserver.h"
#include "webgeoservices.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds a complete HTTP/1.1 response with a JSON content type, so the client can tell where the
// body ends without the connection closing.
QByteArray Answer(QByteArrayView body, QByteArrayView status = "200 OK")
{
    // Content-Length counts bytes, not characters, so UTF-8 bodies with Chinese text stay exact;
    // e.g. the body "{}" gives "Content-Length: 2".
    return "HTTP/1.1 " + status.toByteArray() + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body.toByteArray();
}

// An HTTP server on 127.0.0.1 that runs in the test's event loop, which the client's waits
// pump: it records each request head and sends the next scripted answer, or nothing once the
// script has run out.
class StubServer {
public:
    StubServer()
    {
        // An application proxy set by a test must not move the listener.
        m_server.setProxy(QNetworkProxy::NoProxy);
        // No port is given, so the system picks a free one; url() reads it back from serverPort().
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several queued connections, so all of them
            // are drained.
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                // The socket is the connection's context, so the slot goes away together with its
                // socket.
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] { serve(*client); });
            }
        });
    }

    // Every configured service address and the proxy port in the tests are derived from this.
    QString url() const { return u"http://127.0.0.1:"_qs + QString::number(m_server.serverPort()); }
    // The request lines, e.g. "GET /path?query HTTP/1.1".
    QStringList requests() const
    {
        QStringList lines;
        for (const QByteArray& head : heads) {
            // A head with no CRLF gives indexOf -1, and left(-1) then keeps the whole head.
            lines << QString::fromUtf8(head.left(head.indexOf("\r\n")));
        }
        return lines;
    }

    // The scripted responses, taken in order by whichever socket completes a request head next;
    // they are shared across all connections.
    QList<QByteArray> answers;
    // Each request head in arrival order, without its terminating blank line.
    QList<QByteArray> heads;

private:
    // Only heads are parsed: any request body stays in the buffer and would be read as the start
    // of the next head.
    void serve(QTcpSocket& client)
    {
        // A head can arrive in several reads, so the bytes are kept per socket until the blank
        // line appears.
        QByteArray& received = m_received[&client];
        received += client.readAll();
        // Loops because one read may hold several requests, e.g. a retry sent on a kept-alive
        // connection after a 407.
        for (qsizetype end = received.indexOf("\r\n\r\n"); end >= 0; end = received.indexOf("\r\n\r\n")) {
            heads << received.left(end);
            // Drops the head plus its four-byte CRLFCRLF terminator, so the next search starts at
            // the next request.
            received.remove(0, end + 4);
            // With the script used up the client gets no reply at all, which is how the timeout
            // test makes a silent service.
            if (!answers.isEmpty()) {
                client.write(answers.takeFirst());
            }
        }
    }

    QTcpServer m_server;
    // Partial heads per connection; entries are never removed, which is harmless for a server that
    // lives for one test.
    QHash<QTcpSocket*, QByteArray> m_received;
};

using Call = std::function<QString(WebGeoServices&)>;

QString ConvertGoogle(WebGeoServices& geo)
{
    return geo.ConvertCoordinates(u"google"_qs, u"116.404"_qs, u"39.915"_qs);
}

QString ConvertBaidu(WebGeoServices& geo)
{
    return geo.ConvertCoordinates(u"baidu"_qs, u"116.404"_qs, u"39.915"_qs);
}

// The arguments go longitude first, while the address queries below put latitude first in their
// location parameter.
QString AddressBaidu(WebGeoServices& geo)
{
    return geo.ResolveAddressBaidu(u"116.416627"_qs, u"39.922700"_qs);
}

QString AddressGoogle(WebGeoServices& geo)
{
    return geo.ResolveAddressGoogle(u"116.410244"_qs, u"39.916404"_qs);
}

// The exact request paths the services must produce for the fixed inputs above; conversion queries
// keep lng then lat.
const QString ConvertGooglePath = u"/convertgps/service.ashx?type=gps2google5&lng=116.404&lat=39.915"_qs;
const QString ConvertBaiduPath = u"/convertgps/service.ashx?type=gps2baidu&lng=116.404&lat=39.915"_qs;
// ak=k1 shows that the fixture's padded baidu_key is trimmed before use.
const QString MakersAddressPath =
    u"/backend/web/index.php/share-utils-api/get-address?ak=k1&location=39.922700,116.416627&output=json&coordtype=bd09ll"_qs;
// A key of blanks trims to empty, yet the ak parameter is still sent.
const QString BaiduGeocoderPath = u"/geocoder/v2/?ak=&location=39.922700,116.416627&output=json&coordtype=bd09ll"_qs;
const QString GooglePath = u"/maps/api/geocode/json?latlng=39.916404,116.410244&language=zh-CN&sensor=true"_qs;

// Formats a request line the way StubServer::requests() reports it.
QString Get(const QString& path)
{
    return u"GET "_qs + path + u" HTTP/1.1"_qs;
}

class WebGeoServicesTest : public testing::Test {
protected:
    // Members are built in declaration order, so server is listening before this body reads its
    // url(); the timeout is a string of milliseconds, as in SysConfig.
    WebGeoServicesTest()
    {
        config.getaddress_timeout = u"2000"_qs;
        config.convert_service_url = server.url();
        config.address_service_url = server.url();
        config.baidu_geocoder_url = server.url();
        config.google_geocoder_url = server.url();
        config.baidu_key = u" k1 "_qs;
    }

    SysConfig config;
    EventLoopWait wait;
    WebGeoServices geo{config, wait};
    StubServer server;
};

} // namespace

// Each request's path and query, and what it makes of a good answer, numbers or strings.
TEST_F(WebGeoServicesTest, EachRequestAsksItsServiceAndReadsTheAnswer)
{
    const struct {
        const char* name;
        std::function<void(SysConfig&)> set;
        Call call;
        QString request;
        QByteArray body;
        QString result;
    } cases[] = {
        {"google conversion, numbers", [](SysConfig&) {}, ConvertGoogle, ConvertGooglePath,
         R"({"State":"True","Lng":116.410244,"Lat":39.916404})", u"116.410244,39.916404"_qs},
        {"baidu conversion, strings", [](SysConfig&) {}, ConvertBaidu, ConvertBaiduPath,
         R"({"State":"True","Lng":"116.416627","Lat":"39.922700"})", u"116.416627,39.922700"_qs},
        {"maker's address service", [](SysConfig& c) { c.addresstype = u"0"_qs; }, AddressBaidu, MakersAddressPath,
         R"({"status":0,"result":{"formatted_address":"Dongcheng"}})", u"Dongcheng"_qs},
        {"baidu geocoder, no key",
         [](SysConfig& c) {
             c.addresstype = u"1"_qs;
             c.baidu_key = u" "_qs;
         },
         AddressBaidu, BaiduGeocoderPath, R"({"status":"0","result":{"formatted_address":"Dongcheng"}})", u"Dongcheng"_qs},
        {"google geocoder, base ending in a slash", [](SysConfig& c) { c.google_geocoder_url += u'/'; }, AddressGoogle,
         GooglePath, R"({"status":"OK","results":[{"formatted_address":"Dongcheng"},{"formatted_address":"Beijing"}]})",
         u"Dongcheng"_qs},
    };
    for (const auto& example : cases) {
        // Each case may change config; restoring it keeps one case's settings out of the next.
        SysConfig saved = config;
        example.set(config);
        server.heads.clear();
        // Exactly one answer, so a second request would go unanswered and show up in the request
        // check.
        server.answers = {Answer(example.body)};
        EXPECT_EQ(example.call(geo), example.result) << example.name;
        // The list compare also proves a single request per call.
        EXPECT_EQ(server.requests(), QStringList{Get(example.request)}) << example.name;
        config = saved;
    }
}

// Whatever is not a good answer is the failure marker, after exactly one request.
TEST_F(WebGeoServicesTest, UnusableAnswersFail)
{
    const struct {
        const char* name;
        Call call;
        QByteArray answer;
    } cases[] = {
        {"conversion, no JSON", ConvertGoogle, Answer("116.410244,39.916404")},
        {"conversion, state False", ConvertGoogle, Answer(R"({"State":"False","Lng":116.41,"Lat":39.91})")},
        {"conversion, state a JSON boolean", ConvertGoogle, Answer(R"({"State":true,"Lng":116.41,"Lat":39.91})")},
        {"conversion, no state", ConvertBaidu, Answer(R"({"Lng":116.41,"Lat":39.91})")},
        {"conversion, no coordinates", ConvertBaidu, Answer(R"({"State":"True"})")},
        {"conversion, empty latitude", ConvertBaidu, Answer(R"({"State":"True","Lng":"116.41","Lat":""})")},
        {"conversion, null longitude", ConvertBaidu, Answer(R"({"State":"True","Lng":null,"Lat":39.91})")},
        {"conversion, server error", ConvertGoogle,
         Answer(R"({"State":"True","Lng":116.41,"Lat":39.91})", "500 Internal Server Error")},
        {"baidu, no JSON", AddressBaidu, Answer("<html></html>")},
        {"baidu, a JSON array", AddressBaidu, Answer(R"([{"status":0}])")},
        {"baidu, refused", AddressBaidu, Answer(R"({"status":1,"result":{"formatted_address":"x"}})")},
        {"baidu, no result", AddressBaidu, Answer(R"({"status":0})")},
        {"baidu, no address", AddressBaidu, Answer(R"({"status":0,"result":{"city":"x"}})")},
        {"google, refused", AddressGoogle, Answer(R"({"status":"ZERO_RESULTS","results":[]})")},
        {"google, no results", AddressGoogle, Answer(R"({"status":"OK","results":[]})")},
        {"google, no address", AddressGoogle, Answer(R"({"status":"OK","results":[{"place_id":"x"}]})")},
        {"google, not found", AddressGoogle, Answer(R"({"status":"OK"})", "404 Not Found")},
    };
    for (const auto& example : cases) {
        server.heads.clear();
        server.answers = {example.answer};
        // Covers bad JSON, a wrong or missing status, missing or empty fields, and HTTP error
        // codes with a usable body; all of them give ConversionFailed.
        EXPECT_EQ(example.call(geo), ConversionFailed) << example.name;
        // One head per case shows that a failed answer is not retried.
        EXPECT_EQ(server.heads.size(), 1) << example.name;
    }
}

// A service that never answers fails the request after getaddress_timeout, not later.
TEST_F(WebGeoServicesTest, SilentServiceFailsAfterTheTimeout)
{
    // Lowered from the fixture's 2000 ms, so the bounds below show that the value is read at each
    // call.
    config.getaddress_timeout = u"300"_qs;
    for (const Call& call : {Call(ConvertGoogle), Call(AddressBaidu), Call(AddressGoogle)}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(call(geo), ConversionFailed);
        // 250 rather than 300 leaves slack for timer granularity; the upper bound stays well below
        // the fixture's 2000 ms.
        EXPECT_GE(clock.elapsed(), 250);
        EXPECT_LT(clock.elapsed(), 1500);
    }
    // Each of the three calls still sends its request head; only the answer is missing.
    EXPECT_EQ(server.heads.size(), 3);
}

TEST_F(WebGeoServicesTest, ClosedPortFails)
{
    config.convert_service_url = u"http://127.0.0.1:"_qs + QString::number(TestTcpServer::closedPort());
    EXPECT_EQ(ConvertGoogle(geo), ConversionFailed);
}

// Without a base address a request fails at once, except the conversion, which is then made
// here exactly as the service would answer.
TEST_F(WebGeoServicesTest, MissingServicesNeedNoNetwork)
{
    // An address of blanks counts as missing, the same as an empty one.
    config.convert_service_url = u"  "_qs;
    config.address_service_url.clear();
    config.baidu_geocoder_url.clear();
    config.google_geocoder_url.clear();
    LocalGeoServices local;
    // These are the same numbers the stubbed service returns in the first test, so the local
    // result matches the remote format.
    EXPECT_EQ(ConvertGoogle(geo), u"116.410244,39.916404"_qs);
    EXPECT_EQ(ConvertBaidu(geo), u"116.416627,39.922700"_qs);
    EXPECT_EQ(ConvertBaidu(geo), local.ConvertCoordinates(u"baidu"_qs, u"116.404"_qs, u"39.915"_qs));
    // A longitude that does not parse fails the local conversion, and an unknown type fails it
    // too.
    EXPECT_EQ(geo.ConvertCoordinates(u"google"_qs, u"east"_qs, u"39.915"_qs), ConversionFailed);
    EXPECT_EQ(geo.ConvertCoordinates(u"bing"_qs, u"116.404"_qs, u"39.915"_qs), ConversionFailed);
    // Both address types fail without a base address, whichever service they choose.
    for (const QString& type : {u"0"_qs, u"1"_qs}) {
        config.addresstype = type;
        EXPECT_EQ(AddressBaidu(geo), ConversionFailed) << type.toStdString();
    }
    EXPECT_EQ(AddressGoogle(geo), ConversionFailed);
    EXPECT_TRUE(server.heads.isEmpty());
}

TEST_F(WebGeoServicesTest, UnknownConversionTypeSendsNothing)
{
    // Here all addresses are set, so the unknown type is refused before any connection.
    EXPECT_EQ(geo.ConvertCoordinates(u"bing"_qs, u"116.404"_qs, u"39.915"_qs), ConversionFailed);
    EXPECT_TRUE(server.heads.isEmpty());
}

// The address arrives as UTF-8 and reaches the point editor without quotes or blanks.
TEST_F(WebGeoServicesTest, PointAddressesFollowTheMapType)
{
    // The addresses carry inner quotes and outer blanks; the expected results drop both, so quotes
    // inside the text are removed as well.
    const QByteArray baidu = Answer(R"({"status":0,"result":{"formatted_address":" \"北京市\"东城区 "}})");
    const QByteArray google = Answer(R"({"status":"OK","results":[{"formatted_address":"中国\"北京\" "}]})");
    const struct {
        QString mapType;
        QByteArray answer;
        QString address;
        qsizetype requests;
    } cases[] = {
        {u"百度地图"_qs, baidu, u"北京市东城区"_qs, 1},
        {u"谷歌地图"_qs, google, u"中国北京"_qs, 1},
        {u"百度地图"_qs, Answer(R"({"status":2})"), QString(), 1},
        {u"谷歌地图"_qs, Answer("nothing"), QString(), 1},
        {u"51地图"_qs, baidu, QString(), 0},
    };
    for (const auto& example : cases) {
        server.heads.clear();
        server.answers = {example.answer};
        // A failure here gives an empty string, unlike the ConversionFailed marker of the
        // lower-level calls.
        EXPECT_EQ(geo.ResolveAddressForPoint(u"116.4"_qs, u"39.9"_qs, example.mapType), example.address)
            << example.mapType.toStdString();
        // The last map type makes no request at all, even with a good answer scripted.
        EXPECT_EQ(server.heads.size(), example.requests) << example.mapType.toStdString();
    }
}

// The program-wide proxy is the map browser's and never carries these requests. Qt itself
// passes it by for loopback targets, so the target here is a name that never resolves.
TEST_F(WebGeoServicesTest, ApplicationProxyIsNotTaken)
{
    // A second stub plays the application-wide HTTP proxy; if it were used, it would answer with a
    // valid conversion.
    StubServer browserProxy;
    browserProxy.answers = {Answer(R"({"State":"True","Lng":1,"Lat":2})")};
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_qs, quint16(browserProxy.url().section(u':', -1).toUInt())));
    // The target host never resolves, so going direct fails, and only a proxy could have made this
    // call succeed.
    config.convert_service_url = u"http://geo.invalid"_qs;
    // A short timeout keeps the failing call quick.
    config.getaddress_timeout = u"1000"_qs;
    const QString converted = ConvertGoogle(geo);
    // Reset right after the call, so the process-wide setting cannot reach later tests.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    EXPECT_EQ(converted, ConversionFailed);
    EXPECT_TRUE(browserProxy.heads.isEmpty());
}

// Switched on, the AD proxy carries the request, and answers a basic challenge with the
// configured user.
TEST_F(WebGeoServicesTest, AddressProxyCarriesTheRequests)
{
    StubServer proxy;
    // The first answer is a Basic challenge, so the client must repeat the request with
    // credentials; the second is the real answer.
    proxy.answers = {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"ad\"\r\n"
                     "Content-Length: 0\r\n\r\n",
                     Answer(R"({"status":"OK","results":[{"formatted_address":"x"}]})")};
    config.AD_proxy_switch = SwitchOn;
    config.AD_proxy_ip = u"127.0.0.1"_qs;
    config.AD_proxy_port = proxy.url().section(u':', -1);
    // Blanks around the auth type are ignored.
    config.AD_proxy_authtype = u" basic "_qs;
    config.AD_proxy_userid = u"dispatch"_qs;
    config.AD_proxy_userpw = u"secret"_qs;

    EXPECT_EQ(AddressGoogle(geo), u"x"_qs);
    EXPECT_TRUE(server.heads.isEmpty());
    ASSERT_EQ(proxy.requests().size(), 2);
    // Through an HTTP proxy the request line carries the absolute URL of the service.
    EXPECT_EQ(proxy.requests().last(), Get(server.url() + GooglePath));
    // The retried head holds the configured user and password joined by a colon, in Base64.
    EXPECT_TRUE(proxy.heads.last().contains("\r\nProxy-Authorization: Basic " + QByteArray("dispatch:secret").toBase64()));

    config.AD_proxy_authtype = u"ntlm"_qs;
    // A non-basic auth type leaves the proxy without a user.
    EXPECT_TRUE(AddressProxyOf(config).user().isEmpty());
    config.AD_proxy_switch = u"关闭"_qs;
    // Any switch value other than SwitchOn gives no proxy.
    EXPECT_EQ(AddressProxyOf(config).type(), QNetworkProxy::NoProxy);
}

// A fix is converted for the method's map, then its address asked for with the converted point.
TEST_F(WebGeoServicesTest, FixAddressesChainConversionAndAddress)
{
    // Longitude and latitude mix numbers and strings, and they are converted to exactly the
    // coordinates in MakersAddressPath and GooglePath, so the expected request lists show that the
    // converted point is the one the address request uses.
    const QByteArray converted = Answer(R"({"State":"True","Lng":116.416627,"Lat":"39.922700"})");
    const QByteArray convertedGoogle = Answer(R"({"State":"True","Lng":"116.410244","Lat":39.916404})");
    const struct {
        const char* name;
        QString method;
        QList<QByteArray> answers;
        QStringList requests;
        QString address;
    } cases[] = {
        {"baidu", u"百度地图"_qs, {converted, Answer(R"({"status":0,"result":{"formatted_address":" \"东城区\" "}})")},
         {Get(ConvertBaiduPath), Get(MakersAddressPath)}, u"东城区"_qs},
        {"google", u"谷歌地图"_qs, {convertedGoogle, Answer(R"({"status":"OK","results":[{"formatted_address":"东城区"}]})")},
         {Get(ConvertGooglePath), Get(GooglePath)}, u"东城区"_qs},
        {"conversion fails", u"百度地图"_qs, {Answer(R"({"State":"False"})")}, {Get(ConvertBaiduPath)}, NoAddress},
        {"address fails", u"谷歌地图"_qs, {convertedGoogle, Answer(R"({"status":"OVER_QUERY_LIMIT"})")},
         {Get(ConvertGooglePath), Get(GooglePath)}, NoAddress},
        {"51 map without its page", u"51地图"_qs, {convertedGoogle}, {Get(ConvertGooglePath)}, NoAddress},
        {"other method", u"高德地图"_qs, {}, {}, NoAddress},
    };
    // config.ditu_ad picks the method; the fixture does not set addresstype, and with its value
    // the baidu case goes to the maker's address service.
    for (const auto& example : cases) {
        config.ditu_ad = example.method;
        server.heads.clear();
        server.answers = example.answers;
        // A failed conversion stops after one request, and a failed address lookup after two; both
        // give NoAddress.
        EXPECT_EQ(geo.ResolveAddressForFix(u"116.404"_qs, u"39.915"_qs), example.address) << example.name;
        // The last two cases show that one method converts without any address request, and an
        // unknown method sends nothing.
        EXPECT_EQ(server.requests(), example.requests) << example.name;
    }
}

// The 51 address page takes the fix converted to the national system.
TEST_F(WebGeoServicesTest, FiftyOneMapAsksTheAddressPageWithTheConvertedFix)
{
    config.ditu_ad = u"51地图"_qs;
    server.answers = {Answer(R"({"State":"True","Lng":"116.410244","Lat":39.916404})")};
    // The hook receives the converted strings, so joining them exposes what was passed: the
    // numeric latitude comes back as "39.916404".
    geo.resolveOnAddressPage = [](const QString& lng, const QString& lat) { return lng + u' ' + lat; };
    EXPECT_EQ(geo.ResolveAddressForFix(u"116.404"_qs, u"39.915"_qs), u"116.410244 39.916404"_qs);
}
