/*
 * Maps every stored SysConfig member to its ini section and key through one table, Keys, and
 * drives loading and saving from it. Each row holds a pointer to the member as a variant over its
 * three types. std::visit with KeyReader reads a value into the right type, and with KeyText turns
 * it back into text. LoadConfig walks the whole table over one read of the file. SaveConfig and
 * SaveConfigKeys walk all of it or a named part inside a single update of the file, and putKey
 * skips read-only rows and rows held back by their switch.
 */
#include "sysconfig.h"

#include "inifile.h"
#include "runlog.h"
#include "textutil.h"

#include <algorithm>
#include <functional>
#include <variant>

namespace {

using Field = std::variant<QString SysConfig::*, int SysConfig::*, ShowSet SysConfig::*>;

// ReadOnly keys, here SMSCenter and PreUser, are loaded but never written back by either save.
enum class Access { ReadWrite, ReadOnly };

// One row of the table; section and key view string literals, so the row owns no text.
struct ConfigKey {
    QStringView section;
    QStringView key;
    Field field;
    Access access = Access::ReadWrite;
    // When set, the key is written only while this switch, trimmed, is not on: its value was
    // fetched from the server for the run and must not overwrite the file's own.
    QString SysConfig::*unlessOn = nullptr;
};

constexpr QStringView GpsView = u"SYS_GpsView";
constexpr QStringView Network = u"SYS_Network";
constexpr QStringView LoginInfo = u"SYS_LoginInfo";
constexpr QStringView MyCustom = u"SYS_MYCUSTOM";
constexpr QStringView Proxy = u"SYS_PROXY";

// These are the switches that gate, through unlessOn, the proxy address, port, user, password and
// authentication type of each group; linkparam and the switches themselves have no gate.
constexpr auto DituAuto = &SysConfig::ditu_proxy_autogetparam;
constexpr auto AdAuto = &SysConfig::AD_proxy_autogetparam;

// In file order: LoadConfig reads and SaveConfig writes in this order.
const ConfigKey Keys[] = {
    {GpsView, u"ShowCarInfoType", &SysConfig::ShowCarInfoType},
    {Network, u"DBServerIP", &SysConfig::DBServerIP},
    {Network, u"DBServerPort", &SysConfig::DBServerPort},
    {Network, u"GPSServerIP", &SysConfig::GPSServerIP},
    {Network, u"GPSServerPort", &SysConfig::GPSServerPort},
    {Network, u"UpdateIP", &SysConfig::UpdateIP},
    {Network, u"UpdatePort", &SysConfig::UpdatePort},
    {Network, u"SMSCenter", &SysConfig::SMSCenter, Access::ReadOnly},
    {LoginInfo, u"PreUser", &SysConfig::PreUser, Access::ReadOnly},
    {MyCustom, u"System_Mode", &SysConfig::System_Mode},
    {MyCustom, u"Work_Type", &SysConfig::Work_Type},
    {MyCustom, u"init_long", &SysConfig::init_long},
    {MyCustom, u"init_lat", &SysConfig::init_lat},
    {MyCustom, u"GET_AD_WEB_UserAgent", &SysConfig::GET_AD_WEB_UserAgent},
    {MyCustom, u"car_ls_old_basicdata", &SysConfig::car_ls_old_basicdata},
    {MyCustom, u"baidu_key", &SysConfig::baidu_key},
    {MyCustom, u"addresstype", &SysConfig::addresstype},
    {MyCustom, u"convert_service_url", &SysConfig::convert_service_url},
    {MyCustom, u"address_service_url", &SysConfig::address_service_url},
    {MyCustom, u"baidu_geocoder_url", &SysConfig::baidu_geocoder_url},
    {MyCustom, u"google_geocoder_url", &SysConfig::google_geocoder_url},
    {MyCustom, u"skins_Combo", &SysConfig::skins_Combo},
    {MyCustom, u"message_linelimite_t", &SysConfig::message_linelimite_t},
    {MyCustom, u"ditu_on_off", &SysConfig::ditu_on_off},
    {MyCustom, u"bq_flag", &SysConfig::bq_flag},
    {MyCustom, u"link_ditu_show", &SysConfig::link_ditu_show},
    {MyCustom, u"car_pos_refresht", &SysConfig::car_pos_refresht},
    {MyCustom, u"ditu_ad_getrealtime", &SysConfig::ditu_ad_getrealtime},
    {MyCustom, u"car_addr_refresht", &SysConfig::car_addr_refresht},
    {MyCustom, u"GET_AD_WEB_runinterval", &SysConfig::GET_AD_WEB_runinterval},
    {MyCustom, u"ditu_combo", &SysConfig::ditu_combo},
    {MyCustom, u"ditu_ad", &SysConfig::ditu_ad},
    {MyCustom, u"car_active_xingshi_color", &SysConfig::car_active_xingshi_color},
    {MyCustom, u"alarm_sound", &SysConfig::alarm_sound},
    {MyCustom, u"alarm_tjbj_flag", &SysConfig::alarm_tjbj_flag},
    {MyCustom, u"alarm_sound_SpinEdit", &SysConfig::alarm_sound_SpinEdit},
    {MyCustom, u"alarm_gl_autodel_bt", &SysConfig::alarm_gl_autodel_bt},
    {MyCustom, u"alarm_information_flag", &SysConfig::alarm_information_flag},
    {MyCustom, u"alarm_autodo_flag", &SysConfig::alarm_autodo_flag},
    {MyCustom, u"alarm_dlimite", &SysConfig::alarm_dlimite},
    {MyCustom, u"alarm_autodo_gl_timet", &SysConfig::alarm_autodo_gl_timet},
    {MyCustom, u"alarm_autodelss_flag", &SysConfig::alarm_autodelss_flag},
    {MyCustom, u"alarm_syncgl_flag", &SysConfig::alarm_syncgl_flag},
    {MyCustom, u"alarm_addglautoDo", &SysConfig::alarm_addglautoDo},
    {MyCustom, u"actcar_maxp", &SysConfig::actcar_maxp},
    {MyCustom, u"sys_autoclearmembt", &SysConfig::sys_autoclearmembt},
    {MyCustom, u"sys_autoclearmem_interval", &SysConfig::sys_autoclearmem_interval},
    {MyCustom, u"getaddress_timeout", &SysConfig::getaddress_timeout},
    {MyCustom, u"history_filedelflag", &SysConfig::history_filedelflag},
    {MyCustom, u"history_glcfh_flag", &SysConfig::history_glcfh_flag},
    {MyCustom, u"history_datayichang_flag", &SysConfig::history_datayichang_flag},
    {MyCustom, u"history_SpinEdit", &SysConfig::history_SpinEdit},
    {MyCustom, u"history_yichang_Color", &SysConfig::history_yichang_Color},
    {MyCustom, u"history_getaddress_hand", &SysConfig::history_getaddress_hand},
    {MyCustom, u"history_jxdz_flag", &SysConfig::history_jxdz_flag},
    {MyCustom, u"history_autoxiuzheng", &SysConfig::history_autoxiuzheng},
    {MyCustom, u"history_huifangjg", &SysConfig::history_huifangjg},
    {MyCustom, u"history_tiaoshu", &SysConfig::history_tiaoshu},
    {MyCustom, u"marker_showflag", &SysConfig::marker_showflag},
    {MyCustom, u"alarm_logflag", &SysConfig::alarm_logflag},
    {MyCustom, u"jgdianming_jiangetime", &SysConfig::jgdianming_jiangetime},
    {MyCustom, u"NJ_days", &SysConfig::NJ_days},
    {MyCustom, u"WH_days", &SysConfig::WH_days},
    {MyCustom, u"FWDQ_days", &SysConfig::FWDQ_days},
    {MyCustom, u"NJ_days_flag", &SysConfig::NJ_days_flag},
    {MyCustom, u"WH_days_flag", &SysConfig::WH_days_flag},
    {MyCustom, u"FWDQ_days_flag", &SysConfig::FWDQ_days_flag},
    {MyCustom, u"BYLC_flag", &SysConfig::BYLC_flag},
    {MyCustom, u"Limite_alarmcarlist_value", &SysConfig::Limite_alarmcarlist_value},
    {MyCustom, u"Limite_alarmcarlist_normal_value", &SysConfig::Limite_alarmcarlist_normal_value},
    {Proxy, u"ditu_proxy_autogetparam", &SysConfig::ditu_proxy_autogetparam},
    {Proxy, u"ditu_proxy_switch", &SysConfig::ditu_proxy_switch},
    {Proxy, u"ditu_proxy_ip", &SysConfig::ditu_proxy_ip, Access::ReadWrite, DituAuto},
    {Proxy, u"ditu_proxy_port", &SysConfig::ditu_proxy_port, Access::ReadWrite, DituAuto},
    {Proxy, u"ditu_proxy_userid", &SysConfig::ditu_proxy_userid, Access::ReadWrite, DituAuto},
    {Proxy, u"ditu_proxy_userpw", &SysConfig::ditu_proxy_userpw, Access::ReadWrite, DituAuto},
    {Proxy, u"ditu_proxy_linkparam", &SysConfig::ditu_proxy_linkparam},
    {Proxy, u"ditu_proxy_authtype", &SysConfig::ditu_proxy_authtype, Access::ReadWrite, DituAuto},
    {Proxy, u"AD_proxy_autogetparam", &SysConfig::AD_proxy_autogetparam},
    {Proxy, u"AD_proxy_switch", &SysConfig::AD_proxy_switch},
    {Proxy, u"AD_proxy_ip", &SysConfig::AD_proxy_ip, Access::ReadWrite, AdAuto},
    {Proxy, u"AD_proxy_port", &SysConfig::AD_proxy_port, Access::ReadWrite, AdAuto},
    {Proxy, u"AD_proxy_userid", &SysConfig::AD_proxy_userid, Access::ReadWrite, AdAuto},
    {Proxy, u"AD_proxy_userpw", &SysConfig::AD_proxy_userpw, Access::ReadWrite, AdAuto},
    {Proxy, u"AD_proxy_linkparam", &SysConfig::AD_proxy_linkparam},
    {Proxy, u"AD_proxy_authtype", &SysConfig::AD_proxy_authtype, Access::ReadWrite, AdAuto},
};

// Reads one key, with the value of a freshly built SysConfig as its fallback, so a missing key or
// file gives the member's initialiser. A ShowSet goes through text: its default is formatted and
// the file's text is parsed.
struct KeyReader {
    const IniDocument& file;
    const ConfigKey& key;
    SysConfig& config;
    const SysConfig& defaults;

    void operator()(QString SysConfig::*field) const
    {
        config.*field = file.readString(key.section, key.key, defaults.*field);
    }
    void operator()(int SysConfig::*field) const
    {
        config.*field = file.readInteger(key.section, key.key, defaults.*field);
    }
    void operator()(ShowSet SysConfig::*field) const
    {
        config.*field = ParseShowSet(file.readString(key.section, key.key, FormatShowSet(defaults.*field)));
    }
};

// Gives the text each member is written as: strings unchanged, ints in decimal, ShowSets through
// FormatShowSet, the same form KeyReader parses.
struct KeyText {
    const SysConfig& config;

    QString operator()(QString SysConfig::*field) const { return config.*field; }
    QString operator()(int SysConfig::*field) const { return QString::number(config.*field); }
    QString operator()(ShowSet SysConfig::*field) const { return FormatShowSet(config.*field); }
};

// Example: with ditu_proxy_autogetparam " 开启 " the trimmed text equals SwitchOn, so ditu_proxy_ip
// and the other gated keys are not written; with "关闭" or any other text they are written.
// Read-only keys are never written.
bool isWritten(const ConfigKey& key, const SysConfig& config)
{
    return key.access == Access::ReadWrite
        && (key.unlessOn == nullptr || TrimText(config.*key.unlessOn) != SwitchOn);
}

// Skipped keys are left as the document already holds them.
void putKey(IniDocument& document, const ConfigKey& key, const SysConfig& config)
{
    if (isWritten(key, config)) {
        document.setValue(key.section, key.key, std::visit(KeyText{config}, key.field));
    }
}

// The file is replaced once, so that a failure leaves the old one whole; the user is not told,
// the run log is.
bool saveKeys(const QString& path, const std::function<void(IniDocument&)>& put)
{
    QString error;
    if (IniFile(path).update(put, &error)) {
        return true;
    }
    // The reason update reported in error goes to the run log with the prefix SaveConfig:, and is
    // lost when no run log is current.
    WriteLog(QStringLiteral("SaveConfig:") + error);
    return false;
}

} // namespace

// Reads the member's trimmed text as an integer. When that text is no number, it falls back to the
// default's text read with ParseIntegerOr and 0. Example: ditu_proxy_port "abc" gives 3188.
int SysConfig::numberOf(QString SysConfig::*key) const
{
    return ParseInteger(TrimText(this->*key)).value_or(ParseIntegerOr(SysConfig().*key, 0));
}

double SysConfig::decimalOf(QString SysConfig::*key) const
{
    bool ok = false;
    const double value = TrimText(this->*key).toDouble(&ok);
    return ok ? value : (SysConfig().*key).toDouble();
}

bool SysConfig::isOn(QString SysConfig::*key) const
{
    // Compares the text as stored, without the trimming that isWritten applies.
    return this->*key == SwitchOn;
}

void LoadConfig(SysConfig& config, const QString& path)
{
    // The file is read once, and every key then looks its value up in that copy.
    const IniDocument file = IniFile(path).read();
    // Defaults come from a freshly built SysConfig, not from config, so a key missing from the
    // file resets the member to its initialiser whatever config held before.
    const SysConfig defaults;
    for (const ConfigKey& key : Keys) {
        std::visit(KeyReader{file, key, config, defaults}, key.field);
    }
}

bool SaveConfig(const SysConfig& config, const QString& path)
{
    // The whole table goes into one update, so all keys land in a single write of the file.
    return saveKeys(path, [&](IniDocument& document) {
        for (const ConfigKey& key : Keys) {
            putKey(document, key, config);
        }
    });
}

bool SaveConfigKeys(const SysConfig& config, const QString& path, std::initializer_list<QStringView> names)
{
    return saveKeys(path, [&](IniDocument& document) {
        for (const QStringView name : names) {
            // Matches by key name alone, in any section; a name not in Keys is skipped without a
            // log entry.
            const auto key = std::find_if(std::begin(Keys), std::end(Keys), [&](const ConfigKey& k) { return k.key == name; });
            if (key != std::end(Keys)) {
                putKey(document, *key, config);
            }
        }
    });
}
