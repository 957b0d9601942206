/*
 * Builds the proxies for the map browser and the address requests from the configuration, and the
 * credentials given to a proxy that asks for them.
 */
#include "mapproxy.h"

#include "sysconfig.h"

#include <QNetworkProxyFactory>

QNetworkProxy MapProxyOf(const SysConfig& config)
{
    if (config.ditu_proxy_switch != SwitchOn) {
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    // A port text that does not read as an unsigned number gives port 0.
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, config.ditu_proxy_ip, quint16(config.ditu_proxy_port.trimmed().toUInt()));
    if (config.ditu_proxy_authtype.trimmed() != u"basic") {
        proxy.setUser(config.ditu_proxy_userid);
        proxy.setPassword(config.ditu_proxy_userpw);
    }
    return proxy;
}

QNetworkProxy AddressProxyOf(const SysConfig& config)
{
    if (config.AD_proxy_switch != SwitchOn) {
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, config.AD_proxy_ip, quint16(config.numberOf(&SysConfig::AD_proxy_port)));
    if (config.AD_proxy_authtype.trimmed() == u"basic") {
        proxy.setUser(config.AD_proxy_userid);
        proxy.setPassword(config.AD_proxy_userpw);
    }
    return proxy;
}

void ApplyMapProxy(const SysConfig& config)
{
    // Turning the system proxy configuration off keeps the application proxy set below from being
    // replaced by the system's.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(MapProxyOf(config));
}

std::optional<ProxyCredentials> MapProxyCredentials(const SysConfig& config)
{
    // No credentials while the map proxy is off or has no user, so the request for them goes
    // unanswered.
    if (config.ditu_proxy_switch != SwitchOn || config.ditu_proxy_userid.isEmpty()) {
        return std::nullopt;
    }
    return ProxyCredentials{config.ditu_proxy_userid, config.ditu_proxy_userpw};
}

std::optional<ProxyCredentials> AddressProxyCredentials(const SysConfig& config)
{
    // The switch text is trimmed before it is compared here.
    if (config.AD_proxy_switch.trimmed() != SwitchOn || config.AD_proxy_userid.isEmpty()) {
        return std::nullopt;
    }
    return ProxyCredentials{config.AD_proxy_userid, config.AD_proxy_userpw};
}
