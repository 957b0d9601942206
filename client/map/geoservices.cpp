/*
 * Parses both texts after trimming, converts them from WGS-84 for the service type and returns
 * "lng,lat" with six decimals; an unparsable number or any other type gives ConversionFailed.
 */
#include "geoservices.h"

#include "geodatum.h"

QString LocalGeoServices::ConvertCoordinates(const QString& type, const QString& lng, const QString& lat)
{
    bool lngOk = false;
    bool latOk = false;
    const GeoPoint raw{lng.trimmed().toDouble(&lngOk), lat.trimmed().toDouble(&latOk)};
    if (!lngOk || !latOk) {
        return ConversionFailed;
    }
    GeoPoint converted;
    if (type == u"google") {
        converted = Wgs84ToGcj02(raw);
    } else if (type == u"baidu") {
        // Baidu's system is reached through GCJ-02.
        converted = Gcj02ToBd09(Wgs84ToGcj02(raw));
    } else {
        return ConversionFailed;
    }
    return QString::number(converted.lng, 'f', 6) + u',' + QString::number(converted.lat, 'f', 6);
}
