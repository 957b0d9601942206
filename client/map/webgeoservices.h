#pragma once

#include "geoservices.h"
#include "jsonget.h"

#include <functional>

struct SysConfig;

// Conversion and addresses from the web services whose base addresses are in the settings, one
// GET each through the AD proxy, failing after getaddress_timeout. Without a conversion service
// coordinates are converted here; without an address service there is no address.
class WebGeoServices final : public GeoServices {
public:
    WebGeoServices(const SysConfig& config, PumpWait& wait);

    QString ConvertCoordinates(const QString& type, const QString& lng, const QString& lat) override;
    QString ResolveAddressForPoint(const QString& lng, const QString& lat, const QString& mapType) override;
    QString ResolveAddressForFix(const QString& lng, const QString& lat) override;
    void LoadAddressPage() override;

    // The address of a BD-09 point from the maker's service (addresstype "0") or the Baidu
    // geocoder, or ConversionFailed.
    QString ResolveAddressBaidu(const QString& lng, const QString& lat);
    // The address of a GCJ-02 point from the Google geocoder, or ConversionFailed.
    QString ResolveAddressGoogle(const QString& lng, const QString& lat);

    // The hidden address page: loaded for the current method, and for "51地图" answering a
    // GCJ-02 point, or NoAddress. Without it that method knows no address.
    std::function<void()> loadAddressPage;
    std::function<QString(const QString& lng, const QString& lat)> resolveOnAddressPage;
    // Closing: the address page stops loading and running.
    std::function<void()> stopAddressPage;

private:
    std::optional<QJsonObject> request(const QString& base, const QString& path, const QString& query);

    const SysConfig& m_config;
    JsonGet m_get;
    LocalGeoServices m_local;
};
