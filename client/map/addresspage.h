#pragma once

#include <QString>

#include <functional>
#include <optional>

class MapPage;
class PumpWait;
struct MapState;
struct SysConfig;

// The hidden page of the address method "地址解析:" names; the 51 page resolves addresses in
// its own script.
class AddressPage {
public:
    AddressPage(SysConfig& config, MapState& state, MapPage& page, PumpWait& wait, QString programDirectory);

    // Asks the server for the address proxy's parameters, which overwrite the configured ones.
    std::function<bool()> fetchProxyParams;

    // Loads the page of the current method; whether it completed.
    bool LoadAddressPage();
    void StopPage();
    // The address of a point in the 51 page's system, "false" when none came within
    // GET_AD_WEB_runinterval milliseconds or the page is loading.
    QString ResolveOnPage(const QString& lng, const QString& lat);

private:
    std::optional<QString> addressShown();

    SysConfig& m_config;
    MapState& m_state;
    MapPage& m_page;
    PumpWait& m_wait;
    const QString m_programDirectory;
};
