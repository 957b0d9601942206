#pragma once

#include "fieldcatalogue.h"

#include <QString>

#include <initializer_list>

// The settings values of sysconfig.ini, one member per key, named after the key and
// initialised with its default. Keys whose consumers read numbers are mostly kept as text;
// numberOf and decimalOf read them, falling back to the default when the text is no number.
struct SysConfig {
    static inline const QString DefaultServerAddress = QStringLiteral("127.0.0.1");

    // SYS_GpsView
    ShowSet ShowCarInfoType;

    // SYS_Network
    QString DBServerIP = DefaultServerAddress;
    int DBServerPort = 219;
    QString GPSServerIP = DefaultServerAddress;
    int GPSServerPort = 3900;
    QString UpdateIP = DefaultServerAddress;
    int UpdatePort = 80;
    QString SMSCenter;

    // SYS_LoginInfo
    QString PreUser;

    // SYS_MYCUSTOM
    int System_Mode = 0;
    QString Work_Type = QStringLiteral("客户端");
    QString init_long = QStringLiteral("113.2759952545166");
    QString init_lat = QStringLiteral("23.117055306224895");
    QString GET_AD_WEB_UserAgent;
    QString car_ls_old_basicdata = QStringLiteral("1.5");
    QString baidu_key;
    QString addresstype = QStringLiteral("0");
    // Base addresses of the web services; empty convert_service_url converts locally, any other
    // empty one leaves its requests unanswered.
    QString convert_service_url;
    QString address_service_url;
    QString baidu_geocoder_url;
    QString google_geocoder_url;
    QString skins_Combo = QStringLiteral("default");
    QString message_linelimite_t = QStringLiteral("2000");
    QString ditu_on_off = QStringLiteral("开启");
    QString bq_flag = QStringLiteral("关闭");
    QString link_ditu_show = QStringLiteral("开启");
    QString car_pos_refresht = QStringLiteral("20");
    QString ditu_ad_getrealtime = QStringLiteral("开启");
    QString car_addr_refresht = QStringLiteral("45");
    QString GET_AD_WEB_runinterval = QStringLiteral("200");
    QString ditu_combo = QStringLiteral("百度地图");
    QString ditu_ad = QStringLiteral("51地图");
    QString car_active_xingshi_color = QStringLiteral("$00F5EB8F");
    QString alarm_sound = QStringLiteral("关闭");
    QString alarm_tjbj_flag = QStringLiteral("开启");
    QString alarm_sound_SpinEdit = QStringLiteral("1200");
    QString alarm_gl_autodel_bt = QStringLiteral("开启");
    QString alarm_information_flag = QStringLiteral("开启");
    QString alarm_autodo_flag = QStringLiteral("手动");
    QString alarm_dlimite = QStringLiteral("50");
    QString alarm_autodo_gl_timet = QStringLiteral("0.5");
    QString alarm_autodelss_flag = QStringLiteral("开启");
    QString alarm_syncgl_flag = QStringLiteral("开启");
    QString alarm_addglautoDo = QStringLiteral("开启");
    QString actcar_maxp = QStringLiteral("100");
    QString sys_autoclearmembt = QStringLiteral("开启");
    QString sys_autoclearmem_interval = QStringLiteral("16");
    QString getaddress_timeout = QStringLiteral("500");
    QString history_filedelflag = QStringLiteral("开启");
    QString history_glcfh_flag = QStringLiteral("开启");
    QString history_datayichang_flag = QStringLiteral("开启");
    QString history_SpinEdit = QStringLiteral("10");
    QString history_yichang_Color = QStringLiteral("$00FFFFCE");
    QString history_getaddress_hand = QStringLiteral("400");
    QString history_jxdz_flag = QStringLiteral("开启");
    QString history_autoxiuzheng = QStringLiteral("开启");
    QString history_huifangjg = QStringLiteral("500");
    QString history_tiaoshu = QStringLiteral("10");
    QString marker_showflag = QStringLiteral("开启");
    QString alarm_logflag = QStringLiteral("关闭");
    QString jgdianming_jiangetime = QStringLiteral("1000");
    int NJ_days = 15;
    int WH_days = 15;
    int FWDQ_days = 15;
    int NJ_days_flag = 1;
    int WH_days_flag = 1;
    int FWDQ_days_flag = 1;
    int BYLC_flag = 1;
    int Limite_alarmcarlist_value = 30;
    int Limite_alarmcarlist_normal_value = 30;

    // SYS_PROXY
    QString ditu_proxy_autogetparam = QStringLiteral("开启");
    QString ditu_proxy_switch = QStringLiteral("关闭");
    QString ditu_proxy_ip = DefaultServerAddress;
    QString ditu_proxy_port = QStringLiteral("3188");
    QString ditu_proxy_userid;
    QString ditu_proxy_userpw;
    QString ditu_proxy_linkparam;
    QString ditu_proxy_authtype;
    QString AD_proxy_autogetparam = QStringLiteral("开启");
    QString AD_proxy_switch = QStringLiteral("关闭");
    QString AD_proxy_ip = DefaultServerAddress;
    QString AD_proxy_port = QStringLiteral("3188");
    QString AD_proxy_userid;
    QString AD_proxy_userpw;
    QString AD_proxy_linkparam;
    QString AD_proxy_authtype;

    int numberOf(QString SysConfig::*key) const;
    double decimalOf(QString SysConfig::*key) const;
    // Whether a switch reads "开启".
    bool isOn(QString SysConfig::*key) const;
};

// The switch word for on; any other text counts as off.
inline const QString SwitchOn = QStringLiteral("开启");

// Reads every key but the version keys; a missing file or key gives the default.
void LoadConfig(SysConfig& config, const QString& path);
// Writes every read-write key in order, replacing the file once: when it cannot be written the
// old file stays whole and the reason goes to the run log. Returns whether it was written.
bool SaveConfig(const SysConfig& config, const QString& path);
// Writes the named keys in the given order with the same rules; names not in the file's key set
// are skipped.
bool SaveConfigKeys(const SysConfig& config, const QString& path, std::initializer_list<QStringView> names);
