/*
 * Converts between SysConfig and the network settings dialog's form, checks the form, and writes
 * it back. The three servers and the two proxies are described by tables of member pointers
 * (Servers, MapProxy, AddressProxy), so one loop or helper serves every entry of a kind. Check
 * walks Checks in order and reports the first rule that fails. Apply copies the form into the
 * config and then saves only the listed network keys.
 */
#include "networksettings.h"

#include "sysconfig.h"
#include "textutil.h"

#include <functional>

namespace {

const QString SwitchOff = QStringLiteral("关闭");
const QString BasicAuthentication = QStringLiteral("basic");

// Member pointers to one proxy's eight config fields, so one pair of functions serves both
// proxies.
struct ProxyKeys {
    QString SysConfig::*autoParameters;
    QString SysConfig::*enabled;
    QString SysConfig::*address;
    QString SysConfig::*port;
    QString SysConfig::*userId;
    QString SysConfig::*password;
    QString SysConfig::*linkParameter;
    QString SysConfig::*authType;
};

constexpr ProxyKeys MapProxy{&SysConfig::ditu_proxy_autogetparam, &SysConfig::ditu_proxy_switch, &SysConfig::ditu_proxy_ip,
                             &SysConfig::ditu_proxy_port, &SysConfig::ditu_proxy_userid, &SysConfig::ditu_proxy_userpw,
                             &SysConfig::ditu_proxy_linkparam, &SysConfig::ditu_proxy_authtype};
constexpr ProxyKeys AddressProxy{&SysConfig::AD_proxy_autogetparam, &SysConfig::AD_proxy_switch, &SysConfig::AD_proxy_ip,
                                 &SysConfig::AD_proxy_port, &SysConfig::AD_proxy_userid, &SysConfig::AD_proxy_userpw,
                                 &SysConfig::AD_proxy_linkparam, &SysConfig::AD_proxy_authtype};

ProxyForm proxyFromConfig(const SysConfig& config, const ProxyKeys& keys)
{
    ProxyForm form;
    // Only the automatic flag and the auth type are trimmed before comparing; the switch has to
    // equal SwitchOn exactly.
    form.automaticParameters = TrimText(config.*keys.autoParameters) == SwitchOn;
    form.enabled = config.*keys.enabled == SwitchOn;
    // With automatic parameters, the address, port, user, password and basic flag keep the form's
    // defaults.
    if (!form.automaticParameters) {
        form.address = config.*keys.address;
        form.port = config.*keys.port;
        form.userId = config.*keys.userId;
        form.password = config.*keys.password;
        form.basicAuthentication = TrimText(config.*keys.authType) == BasicAuthentication;
    }
    form.linkParameter = config.*keys.linkParameter;
    return form;
}

void proxyToConfig(const ProxyForm& form, SysConfig& config, const ProxyKeys& keys)
{
    // Every field is written back whatever the automatic flag says, so fields the form holds empty
    // overwrite the stored ones.
    config.*keys.enabled = form.enabled ? SwitchOn : SwitchOff;
    config.*keys.autoParameters = form.automaticParameters ? SwitchOn : SwitchOff;
    config.*keys.address = form.address;
    config.*keys.port = form.port;
    config.*keys.userId = form.userId;
    config.*keys.password = form.password;
    config.*keys.linkParameter = form.linkParameter;
    // Only basic authentication is recorded; any other choice leaves the key empty.
    config.*keys.authType = form.basicAuthentication ? BasicAuthentication : QString();
}

using Rule = std::function<bool(const NetworkSettingsForm&)>;

// fails returns true when the form breaks the rule; message is what the dialog shows for it.
struct CheckRule {
    Rule fails;
    const char16_t* message;
};

Rule emptyText(QString NetworkSettingsForm::*field)
{
    return [field](const NetworkSettingsForm& form) { return TrimText(form.*field).isEmpty(); };
}

// The text is trimmed first, so blanks around a valid address do not fail it.
Rule notAnAddress(QString NetworkSettingsForm::*field)
{
    return [field](const NetworkSettingsForm& form) { return !IsValidIp(TrimText(form.*field)); };
}

// A proxy's own fields count only while it is on and set by hand.
Rule proxyField(ProxyForm NetworkSettingsForm::*proxy, bool (*fails)(const ProxyForm&))
{
    // A map proxy that is switched off, or on with automatic parameters, passes whatever its
    // address and port hold.
    return [proxy, fails](const NetworkSettingsForm& form) {
        const ProxyForm& p = form.*proxy;
        return p.enabled && !p.automaticParameters && fails(p);
    };
}

bool proxyAddressInvalid(const ProxyForm& proxy)
{
    return !IsValidIp(TrimText(proxy.address));
}

bool proxyPortEmpty(const ProxyForm& proxy)
{
    return TrimText(proxy.port).isEmpty();
}

using F = NetworkSettingsForm;

// Order matters, because Check stops at the first failure: an empty address reports that it is
// empty, not invalid, since that rule comes first. Ports are checked only for emptiness here.
const CheckRule Checks[] = {
    {emptyText(&F::dataServerAddress), u"指定的数据服务器地址不能为空！"},
    {notAnAddress(&F::dataServerAddress), u"指定的数据服务器地址IP不合法！"},
    {emptyText(&F::dataServerPort), u"指定的数据服务器端口不能为空！"},
    {emptyText(&F::gpsServerAddress), u"指定的GPS服务器地址不能为空！"},
    {notAnAddress(&F::gpsServerAddress), u"指定的GPS服务器地址IP不合法！"},
    {emptyText(&F::gpsServerPort), u"指定的GPS服务器端口不能为空！"},
    {emptyText(&F::updateServerAddress), u"指定的更新服务器地址不能为空！"},
    {notAnAddress(&F::updateServerAddress), u"指定的更新服务器地址IP不合法！"},
    {emptyText(&F::updateServerPort), u"指定的更新服务器端口不能为空！"},
    {proxyField(&F::mapProxy, proxyAddressInvalid), u"指定的地图服务器地址IP不合法！"},
    {proxyField(&F::mapProxy, proxyPortEmpty), u"指定的地图服务器端口不能为空！"},
    {proxyField(&F::addressProxy, proxyAddressInvalid), u"指定的地址服务器地址IP不合法！"},
    {proxyField(&F::addressProxy, proxyPortEmpty), u"指定的地址服务器端口不能为空！"},
};

struct ServerFields {
    QString NetworkSettingsForm::*address;
    QString NetworkSettingsForm::*port;
    QString SysConfig::*configAddress;
    int SysConfig::*configPort;
};

// Each server's form fields paired with its config fields; a port is text on the form and an int
// in the config.
const ServerFields Servers[] = {
    {&F::dataServerAddress, &F::dataServerPort, &SysConfig::DBServerIP, &SysConfig::DBServerPort},
    {&F::gpsServerAddress, &F::gpsServerPort, &SysConfig::GPSServerIP, &SysConfig::GPSServerPort},
    {&F::updateServerAddress, &F::updateServerPort, &SysConfig::UpdateIP, &SysConfig::UpdatePort},
};

} // namespace

namespace NetworkSettings {

NetworkSettingsForm FromConfig(const SysConfig& config)
{
    NetworkSettingsForm form;
    for (const ServerFields& server : Servers) {
        form.*server.address = config.*server.configAddress;
        // QString::number always yields digits, so a form read from the config holds port texts
        // that Apply can parse.
        form.*server.port = QString::number(config.*server.configPort);
    }
    form.mapProxy = proxyFromConfig(config, MapProxy);
    form.addressProxy = proxyFromConfig(config, AddressProxy);
    form.compatibilityMode = config.System_Mode;
    // Any addresstype other than "0" shows as mode 1.
    form.addressMode = config.addresstype == u"0" ? 0 : 1;
    return form;
}

std::optional<QString> Check(const NetworkSettingsForm& form)
{
    for (const CheckRule& check : Checks) {
        if (check.fails(form)) {
            return QString::fromUtf16(check.message);
        }
    }
    return std::nullopt;
}

bool Apply(const NetworkSettingsForm& form, SysConfig& config, const QString& path)
{
    // Servers are taken in table order. A port that does not parse stops Apply with the earlier
    // servers already in config and nothing saved, and Check lets such ports through.
    for (const ServerFields& server : Servers) {
        config.*server.configAddress = TrimText(form.*server.address);
        const std::optional<int> port = ParseInteger(TrimText(form.*server.port));
        if (!port) {
            return false;
        }
        config.*server.configPort = *port;
    }
    proxyToConfig(form.mapProxy, config, MapProxy);
    proxyToConfig(form.addressProxy, config, AddressProxy);
    config.System_Mode = form.compatibilityMode;
    config.addresstype = form.addressMode == 0 ? QStringLiteral("0") : QStringLiteral("1");
    // Only these keys are handed to SaveConfigKeys, and its result is Apply's.
    return SaveConfigKeys(config, path,
                          {u"DBServerIP", u"DBServerPort", u"GPSServerIP", u"GPSServerPort", u"UpdateIP", u"UpdatePort",
                           u"ditu_proxy_autogetparam", u"ditu_proxy_switch", u"ditu_proxy_ip", u"ditu_proxy_port",
                           u"ditu_proxy_userid", u"ditu_proxy_userpw", u"ditu_proxy_authtype", u"ditu_proxy_linkparam",
                           u"AD_proxy_autogetparam", u"AD_proxy_switch", u"AD_proxy_ip", u"AD_proxy_port",
                           u"AD_proxy_userid", u"AD_proxy_userpw", u"AD_proxy_authtype", u"AD_proxy_linkparam",
                           u"System_Mode", u"addresstype"});
}

} // namespace NetworkSettings
