#pragma once

#include <QString>

inline const QString ConversionFailed = QStringLiteral("获取失败");
// What ResolveAddressForFix answers when it knows no address.
inline const QString NoAddress = QStringLiteral("false");

// Coordinate conversion and addresses as the map needs them.
class GeoServices {
public:
    virtual ~GeoServices() = default;
    // "lng,lat" in the system of the service type ("google" or "baidu"), or ConversionFailed.
    virtual QString ConvertCoordinates(const QString& type, const QString& lng, const QString& lat) = 0;
    // The address of a point given in the system of that map type; empty when there is none.
    virtual QString ResolveAddressForPoint(const QString& lng, const QString& lat, const QString& mapType) = 0;
    // The address of a GPS fix (raw WGS-84) by the configured method (ditu_ad), or NoAddress.
    virtual QString ResolveAddressForFix(const QString& lng, const QString& lat) = 0;
    // Reloads the hidden page that answers address requests.
    virtual void LoadAddressPage() = 0;
};

// Without conversion and address services: coordinates are converted here, from WGS-84 to
// GCJ-02 ("google") or BD-09 ("baidu"), and no address is known.
class LocalGeoServices final : public GeoServices {
public:
    QString ConvertCoordinates(const QString& type, const QString& lng, const QString& lat) override;
    QString ResolveAddressForPoint(const QString&, const QString&, const QString&) override { return {}; }
    QString ResolveAddressForFix(const QString&, const QString&) override { return NoAddress; }
    void LoadAddressPage() override {}
};
