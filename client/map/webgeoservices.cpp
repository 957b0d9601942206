/*
 * Implements GeoServices over HTTP GETs that answer JSON. request joins a configured base, a path
 * and a query, and fetches through JsonGet with the AD proxy and the getaddress_timeout. It
 * returns nothing when the base is blank. ConvertCoordinates either hands over to LocalGeoServices
 * or asks the conversion service. The Baidu and Google resolvers report every failure as
 * ConversionFailed. The two public resolvers turn ConversionFailed into an empty text or
 * NoAddress, and strip quotes from real addresses. ResolveAddressForFix converts a raw fix first,
 * then resolves it with the configured method; "51地图" goes through the resolveOnAddressPage hook.
 */
#include "webgeoservices.h"

#include "mapproxy.h"
#include "sysconfig.h"

#include <QJsonArray>
#include <QLocale>
#include <QUrl>

namespace {

// Services send numbers as JSON numbers or as strings; both are read as their text.
QString textOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        // The shortest form makes 116.5 read "116.5", not "116.500000", so number and string
        // answers compare alike.
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // A string gives its text. Null, arrays, objects and missing members give empty text.
    return value.toString();
}

QString addressOf(const QJsonValue& place)
{
    const QJsonValue address = place.toObject().value(QStringLiteral("formatted_address"));
    // A missing or non-string member counts as a failure, like any other bad answer.
    return address.isString() ? address.toString() : ConversionFailed;
}

// Addresses reach the user without the quotes some services put into them.
QString cleaned(QString address)
{
    // Example: "\" Some Rd \"" becomes "Some Rd".
    return address.remove(u'"').trimmed();
}

} // namespace

WebGeoServices::WebGeoServices(const SysConfig& config, PumpWait& wait)
    : m_config(config)
    , m_get(wait)
{
}

std::optional<QJsonObject> WebGeoServices::request(const QString& base, const QString& path, const QString& query)
{
    QString address = base.trimmed();
    // A blank base means the service is not configured. Every caller treats nothing as a failed
    // answer.
    if (address.isEmpty()) {
        return std::nullopt;
    }
    while (address.endsWith(u'/')) {
        address.chop(1);
    }
    const QUrl url(address + u'/' + path + u'?' + query);
    return m_get.get(url, AddressProxyOf(m_config), m_config.numberOf(&SysConfig::getaddress_timeout));
}

QString WebGeoServices::ConvertCoordinates(const QString& type, const QString& lng, const QString& lat)
{
    // A blank conversion address switches the whole conversion to the local one.
    if (m_config.convert_service_url.trimmed().isEmpty()) {
        return m_local.ConvertCoordinates(type, lng, lat);
    }
    QString query;
    if (type == u"google") {
        query = QStringLiteral("type=gps2google5");
    } else if (type == u"baidu") {
        query = QStringLiteral("type=gps2baidu");
    } else {
        // Only "google" and "baidu" have a service type; any other type fails without a request.
        return ConversionFailed;
    }
    // Example: google, 116.4, 39.9 gives "type=gps2google5&lng=116.4&lat=39.9".
    query += u"&lng="_qs + lng + u"&lat="_qs + lat;
    const auto answer = request(m_config.convert_service_url, u"convertgps/service.ashx"_qs, query);
    // State must read exactly "True" as text.
    if (!answer || textOf(answer->value(QStringLiteral("State"))) != u"True") {
        return ConversionFailed;
    }
    const QString convertedLng = textOf(answer->value(QStringLiteral("Lng")));
    const QString convertedLat = textOf(answer->value(QStringLiteral("Lat")));
    // A missing member makes no "lng,lat".
    if (convertedLng.isEmpty() || convertedLat.isEmpty()) {
        return ConversionFailed;
    }
    // The result is "lng,lat", the form ResolveAddressForFix splits again.
    return convertedLng + u',' + convertedLat;
}

QString WebGeoServices::ResolveAddressBaidu(const QString& lng, const QString& lat)
{
    // Any addresstype other than "0" uses the Baidu geocoder. Both services get the same query,
    // with lat before lng in location.
    const bool makers = m_config.addresstype.trimmed() == u"0";
    const auto answer = request(makers ? m_config.address_service_url : m_config.baidu_geocoder_url,
                                makers ? u"backend/web/index.php/share-utils-api/get-address"_qs : u"geocoder/v2/"_qs,
                                u"ak="_qs + m_config.baidu_key.trimmed() + u"&location="_qs + lat + u',' + lng
                                    + u"&output=json&coordtype=bd09ll"_qs);
    // The status passes whether it is sent as the number 0 or the string "0", because textOf reads
    // both as "0".
    if (!answer || textOf(answer->value(QStringLiteral("status"))) != u"0") {
        return ConversionFailed;
    }
    return addressOf(answer->value(QStringLiteral("result")));
}

QString WebGeoServices::ResolveAddressGoogle(const QString& lng, const QString& lat)
{
    const auto answer = request(m_config.google_geocoder_url, u"maps/api/geocode/json"_qs,
                                u"latlng="_qs + lat + u',' + lng + u"&language=zh-CN&sensor=true"_qs);
    if (!answer || textOf(answer->value(QStringLiteral("status"))) != u"OK") {
        return ConversionFailed;
    }
    const QJsonArray results = answer->value(QStringLiteral("results")).toArray();
    // Only the first result's formatted address is used.
    return results.isEmpty() ? ConversionFailed : addressOf(results.first());
}

QString WebGeoServices::ResolveAddressForPoint(const QString& lng, const QString& lat, const QString& mapType)
{
    QString address;
    // Any other map type leaves the address empty, which also comes back as empty text.
    if (mapType == u"百度地图") {
        address = ResolveAddressBaidu(lng, lat);
    } else if (mapType == u"谷歌地图") {
        address = ResolveAddressGoogle(lng, lat);
    }
    return address == ConversionFailed ? QString() : cleaned(address);
}

QString WebGeoServices::ResolveAddressForFix(const QString& lng, const QString& lat)
{
    const QString& method = m_config.ditu_ad;
    const bool onPage = method == u"51地图";
    const bool baidu = method == u"百度地图";
    // Only the three method names are handled. Any other ditu_ad yields NoAddress without a
    // request.
    if (!onPage && !baidu && method != u"谷歌地图") {
        return NoAddress;
    }
    // Both "51地图" and "谷歌地图" convert with "google"; only "百度地图" converts with "baidu".
    const QString converted = ConvertCoordinates(baidu ? QStringLiteral("baidu") : QStringLiteral("google"), lng, lat);
    if (converted == ConversionFailed) {
        return NoAddress;
    }
    // Example: "116.41,39.91" gives "116.41" and "39.91".
    const QString convertedLng = converted.section(u',', 0, 0);
    const QString convertedLat = converted.section(u',', 1);
    if (onPage) {
        // Without the hook, the page method has no address.
        return resolveOnAddressPage ? resolveOnAddressPage(convertedLng, convertedLat) : NoAddress;
    }
    const QString address = baidu ? ResolveAddressBaidu(convertedLng, convertedLat)
                                  : ResolveAddressGoogle(convertedLng, convertedLat);
    return address == ConversionFailed ? NoAddress : cleaned(address);
}

void WebGeoServices::LoadAddressPage()
{
    if (loadAddressPage) {
        loadAddressPage();
    }
}
