#pragma once

#include <QNetworkProxy>
#include <QString>

#include <optional>

struct SysConfig;

// The proxy the map browser goes through, from the ditu_proxy settings.
QNetworkProxy MapProxyOf(const SysConfig& config);
// The proxy of the conversion and address requests, from the AD_proxy settings: no proxy while
// they are switched off.
QNetworkProxy AddressProxyOf(const SysConfig& config);
// The map browser takes the program-wide proxy; every other network client sets its own.
void ApplyMapProxy(const SysConfig& config);

struct ProxyCredentials {
    QString user;
    QString password;
};
// What a map proxy asking for credentials is given; nullopt leaves it unanswered.
std::optional<ProxyCredentials> MapProxyCredentials(const SysConfig& config);
// The same for the address browser, from the AD_proxy settings.
std::optional<ProxyCredentials> AddressProxyCredentials(const SysConfig& config);
