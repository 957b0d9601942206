#pragma once

#include <QString>

#include <optional>

struct SysConfig;

// One proxy's fields on the network settings dialog.
struct ProxyForm {
    bool enabled = false;
    bool automaticParameters = false;
    QString address;
    QString port;
    QString userId;
    QString password;
    QString linkParameter;
    bool basicAuthentication = false;
};

// Everything the network settings dialog shows, as the user typed it.
struct NetworkSettingsForm {
    QString dataServerAddress;
    QString dataServerPort;
    QString gpsServerAddress;
    QString gpsServerPort;
    QString updateServerAddress;
    QString updateServerPort;
    ProxyForm mapProxy;
    ProxyForm addressProxy;
    // Item indexes of "兼容模式：" and "地址解析模式：".
    int compatibilityMode = 0;
    int addressMode = 0;
};

// The rules of the network settings dialog, apart from its controls.
namespace NetworkSettings {

// What the dialog shows on opening. A proxy taking its parameters from the server shows only
// its link parameter.
NetworkSettingsForm FromConfig(const SysConfig& config);

// The message of the first check that fails, in the dialog's order.
std::optional<QString> Check(const NetworkSettingsForm& form);

// Takes the form into memory and writes the network keys. False without a word when a port is
// no number (what was taken before it stays) or the file cannot be written.
bool Apply(const NetworkSettingsForm& form, SysConfig& config, const QString& path);

} // namespace NetworkSettings
