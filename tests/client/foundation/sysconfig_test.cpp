/*
 * Tests LoadConfig and SaveConfig, which move a SysConfig between its fields and an INI file;
 * IniFile is used to seed and inspect the file directly. Loading a missing file sets defaults over
 * whatever the struct held. Saving writes only read-write keys and leaves other keys in the file
 * alone. While their switch is on, automatically fetched proxy parameters are not saved. Numbers
 * that do not parse fall back to defaults, and a failed write keeps the old file intact and is
 * logged rather than prompted.
 */
#include "inifile.h"
#include "manualclock.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "sysconfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

class SysConfigTest : public testing::Test {
protected:
    // Each test gets its own temporary folder, so the file starts out missing.
    QString path() const { return dir.filePath(u"sysconfig.ini"_qs); }
    // Reads the whole file again on each call, so every check sees what is on disk.
    IniDocument file() const { return IniFile(path()).read(); }
    bool has(QStringView section, QStringView key) const { return file().value(section, key).has_value(); }

    QTemporaryDir dir;
};

TEST_F(SysConfigTest, FreshInstallStartsWithDefaults)
{
    SysConfig config;
    // Non-default values set before loading must be overwritten, showing that a missing file
    // resets each field.
    config.DBServerPort = 1;
    config.ditu_combo = u"x"_qs;
    LoadConfig(config, path());

    EXPECT_EQ(config.DBServerPort, 219);
    EXPECT_EQ(config.GPSServerPort, 3900);
    EXPECT_EQ(config.ditu_combo, u"百度地图"_qs);
    EXPECT_EQ(config.car_active_xingshi_color, u"$00F5EB8F"_qs);
    EXPECT_EQ(config.Limite_alarmcarlist_normal_value, 30);
    EXPECT_EQ(config.ShowCarInfoType, ShowSet());
}

TEST_F(SysConfigTest, SaveOnFreshInstallWritesEveryReadWriteKeyOnly)
{
    SysConfig config;
    LoadConfig(config, path());
    ASSERT_TRUE(SaveConfig(config, path()));

    for (const auto& [section, key] : std::initializer_list<std::pair<QStringView, QStringView>>{
             {u"SYS_GpsView", u"ShowCarInfoType"}, {u"SYS_Network", u"DBServerIP"}, {u"SYS_Network", u"UpdatePort"},
             {u"SYS_MYCUSTOM", u"System_Mode"}, {u"SYS_MYCUSTOM", u"alarm_addglautoDo"},
             {u"SYS_MYCUSTOM", u"convert_service_url"}, {u"SYS_MYCUSTOM", u"google_geocoder_url"},
             {u"SYS_MYCUSTOM", u"jgdianming_jiangetime"}, {u"SYS_MYCUSTOM", u"Limite_alarmcarlist_normal_value"},
             {u"SYS_PROXY", u"ditu_proxy_autogetparam"}, {u"SYS_PROXY", u"ditu_proxy_switch"},
             {u"SYS_PROXY", u"ditu_proxy_linkparam"}, {u"SYS_PROXY", u"AD_proxy_linkparam"}}) {
        EXPECT_TRUE(has(section, key)) << key.toString().toStdString();
    }
    // Keys that are read but never saved, and the version keys, are absent after a save on a fresh
    // install.
    EXPECT_FALSE(has(u"SYS_Network", u"SMSCenter"));
    EXPECT_FALSE(has(u"SYS_LoginInfo", u"PreUser"));
    for (QStringView version : {u"V1", u"V2", u"V3"}) {
        EXPECT_FALSE(has(u"SYS_Version", version));
    }
    // Automatic proxy parameters are on by default: the fetched ones are not saved.
    EXPECT_FALSE(has(u"SYS_PROXY", u"ditu_proxy_ip"));
    EXPECT_FALSE(has(u"SYS_PROXY", u"AD_proxy_userpw"));
    // The default value itself is written, not just the key.
    EXPECT_EQ(file().readString(u"SYS_MYCUSTOM"_qs, u"ditu_ad"_qs, {}), u"51地图"_qs);
}

TEST_F(SysConfigTest, KeysOutsideTheTableAndReadOnlyKeysSurviveASave)
{
    IniFile ini(path());
    // Seeds a read-only key and keys outside the table directly, with values that contain commas.
    ASSERT_TRUE(ini.writeString(u"SYS_Version"_qs, u"V1"_qs, u"6"_qs));
    ASSERT_TRUE(ini.writeString(u"SYS_Network"_qs, u"SMSCenter"_qs, u"13800138000,13900139000"_qs));
    ASSERT_TRUE(ini.writeString(u"SYS_LoginInfo"_qs, u"PreUser"_qs, u"张三,admin"_qs));

    SysConfig config;
    LoadConfig(config, path());
    EXPECT_EQ(config.SMSCenter, u"13800138000,13900139000"_qs);
    EXPECT_EQ(config.PreUser, u"张三,admin"_qs);
    // Changing the read-only values in memory must not reach the file.
    config.SMSCenter = u"changed"_qs;
    config.PreUser = u"changed"_qs;
    ASSERT_TRUE(SaveConfig(config, path()));

    EXPECT_EQ(ini.readString(u"SYS_Version"_qs, u"V1"_qs, {}), u"6"_qs);
    EXPECT_EQ(ini.readString(u"SYS_Network"_qs, u"SMSCenter"_qs, {}), u"13800138000,13900139000"_qs);
    EXPECT_EQ(ini.readString(u"SYS_LoginInfo"_qs, u"PreUser"_qs, {}), u"张三,admin"_qs);
}

TEST_F(SysConfigTest, ValuesRoundTripThroughTheFile)
{
    SysConfig saved;
    // Parsing drops the duplicate and the out-of-range 40, so the file ends up holding "1,3".
    saved.ShowCarInfoType = ParseShowSet(u"3,1,1,40"_qs);
    saved.GPSServerIP = u"10.1.2.3"_qs;
    saved.GPSServerPort = 4000;
    saved.Work_Type = u"调度中心"_qs;
    saved.ditu_ad = u"谷歌地图"_qs;
    saved.NJ_days = 7;
    saved.convert_service_url = u"http://convert.example"_qs;
    saved.address_service_url = u"http://address.example/"_qs;
    saved.baidu_geocoder_url = u"http://api.map.baidu.com"_qs;
    saved.google_geocoder_url = u"https://maps.googleapis.com"_qs;
    ASSERT_TRUE(SaveConfig(saved, path()));

    SysConfig loaded;
    LoadConfig(loaded, path());
    EXPECT_EQ(loaded.ShowCarInfoType, saved.ShowCarInfoType);
    EXPECT_EQ(loaded.GPSServerIP, saved.GPSServerIP);
    EXPECT_EQ(loaded.GPSServerPort, 4000);
    EXPECT_EQ(loaded.Work_Type, saved.Work_Type);
    EXPECT_EQ(loaded.ditu_ad, saved.ditu_ad);
    EXPECT_EQ(loaded.NJ_days, 7);
    EXPECT_EQ(loaded.convert_service_url, saved.convert_service_url);
    EXPECT_EQ(loaded.address_service_url, saved.address_service_url);
    EXPECT_EQ(loaded.baidu_geocoder_url, saved.baidu_geocoder_url);
    EXPECT_EQ(loaded.google_geocoder_url, saved.google_geocoder_url);
    EXPECT_EQ(file().readString(u"SYS_GpsView"_qs, u"ShowCarInfoType"_qs, {}), u"1,3"_qs);
}

struct ProxyCase {
    const char* name;
    QString autoFetch;
    bool written;
};

void PrintTo(const ProxyCase& test, std::ostream* out)
{
    *out << test.name;
}

// Combines the temporary-folder fixture with one parameter per switch state.
class ProxySaveRule : public SysConfigTest, public testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxySaveRule, FetchedProxyParametersNeverOverwriteTheFile)
{
    IniFile ini(path());
    // All six keys, the link parameter included, start out holding "before" in the file.
    for (QStringView key : {u"ditu_proxy_ip", u"ditu_proxy_port", u"ditu_proxy_userid", u"ditu_proxy_userpw",
                            u"ditu_proxy_authtype", u"ditu_proxy_linkparam"}) {
        ASSERT_TRUE(ini.writeString(u"SYS_PROXY"_qs, key, u"before"_qs));
    }
    SysConfig config;
    LoadConfig(config, path());
    config.ditu_proxy_autogetparam = GetParam().autoFetch;
    config.ditu_proxy_ip = u"after"_qs;
    config.ditu_proxy_port = u"after"_qs;
    config.ditu_proxy_userid = u"after"_qs;
    config.ditu_proxy_userpw = u"after"_qs;
    config.ditu_proxy_authtype = u"after"_qs;
    config.ditu_proxy_linkparam = u"after"_qs;
    ASSERT_TRUE(SaveConfig(config, path()));

    // With the switch on, the five fetched keys keep their file values; with it off, they take the
    // new ones.
    const QString ruled = GetParam().written ? u"after"_qs : u"before"_qs;
    for (QStringView key : {u"ditu_proxy_ip", u"ditu_proxy_port", u"ditu_proxy_userid", u"ditu_proxy_userpw",
                            u"ditu_proxy_authtype"}) {
        EXPECT_EQ(ini.readString(u"SYS_PROXY"_qs, key, {}), ruled) << key.toString().toStdString();
    }
    // The link parameter is saved in every state.
    EXPECT_EQ(ini.readString(u"SYS_PROXY"_qs, u"ditu_proxy_linkparam"_qs, {}), u"after"_qs);
    // The switch itself is saved trimmed, and a value with blanks around it still counts as on.
    EXPECT_EQ(ini.readString(u"SYS_PROXY"_qs, u"ditu_proxy_autogetparam"_qs, {}), GetParam().autoFetch.trimmed());
}

INSTANTIATE_TEST_SUITE_P(States, ProxySaveRule,
                         testing::Values(ProxyCase{"On", u"开启"_qs, false},
                                         ProxyCase{"OnWithBlanks", u" 开启 "_qs, false},
                                         ProxyCase{"Off", u"关闭"_qs, true}),
                         [](const testing::TestParamInfo<ProxyCase>& test) { return test.param.name; });

TEST_F(SysConfigTest, AdProxyFollowsItsOwnSwitch)
{
    SysConfig config;
    // The map proxy switch is off and the other switch is on, so each group of keys follows its
    // own switch.
    config.ditu_proxy_autogetparam = u"关闭"_qs;
    config.AD_proxy_autogetparam = u"开启"_qs;
    ASSERT_TRUE(SaveConfig(config, path()));
    EXPECT_TRUE(has(u"SYS_PROXY", u"ditu_proxy_ip"));
    EXPECT_FALSE(has(u"SYS_PROXY", u"AD_proxy_ip"));
}

TEST_F(SysConfigTest, NonNumericNumbersFallBackToTheirDefaults)
{
    IniFile ini(path());
    // DBServerPort is read as a number, so non-numeric text gives the default 219. The other
    // values stay as text, and numberOf or decimalOf converts them when asked.
    ASSERT_TRUE(ini.writeString(u"SYS_Network"_qs, u"DBServerPort"_qs, u"port"_qs));
    ASSERT_TRUE(ini.writeString(u"SYS_MYCUSTOM"_qs, u"getaddress_timeout"_qs, u"fast"_qs));
    ASSERT_TRUE(ini.writeString(u"SYS_MYCUSTOM"_qs, u"message_linelimite_t"_qs, u" 300 "_qs));
    ASSERT_TRUE(ini.writeString(u"SYS_MYCUSTOM"_qs, u"car_ls_old_basicdata"_qs, u"much"_qs));
    ASSERT_TRUE(ini.writeString(u"SYS_MYCUSTOM"_qs, u"alarm_autodo_gl_timet"_qs, u"0.75"_qs));

    SysConfig config;
    LoadConfig(config, path());
    EXPECT_EQ(config.DBServerPort, 219);
    EXPECT_EQ(config.getaddress_timeout, u"fast"_qs);
    // "fast" does not parse, so numberOf gives the default 500. " 300 " parses despite its blanks.
    EXPECT_EQ(config.numberOf(&SysConfig::getaddress_timeout), 500);
    EXPECT_EQ(config.numberOf(&SysConfig::message_linelimite_t), 300);
    // "much" does not parse and falls back to 1.5, while "0.75" reads as a decimal.
    EXPECT_DOUBLE_EQ(config.decimalOf(&SysConfig::car_ls_old_basicdata), 1.5);
    EXPECT_DOUBLE_EQ(config.decimalOf(&SysConfig::alarm_autodo_gl_timet), 0.75);
}

TEST_F(SysConfigTest, WriteFailureLeavesTheOldFileWholeAndIsLogged)
{
    ManualClock clock;
    ScriptedPrompter prompter;
    RunLog log(clock, prompter);
    // Making this log current lets SaveConfig's error line land in it.
    log.makeCurrent();
    SysConfig before;
    before.DBServerIP = u"10.0.0.1"_qs;
    ASSERT_TRUE(SaveConfig(before, path()));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();

    // A disk that fills up half-way: no file may grow past what the old one holds.
    SysConfig after;
    after.DBServerIP = u"10.0.0.2"_qs;
    // A long value makes the new file larger than the old one.
    after.Work_Type = QString(4096, u'x');
    // If SIGXFSZ were not ignored, writing past the limit would kill the process instead of
    // failing the write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The soft limit becomes the old file's size, so no file the save writes can grow past it.
    const rlimit full{rlim_t(old.size()), limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    const bool saved = SaveConfig(after, path());
    // Restoring the old limit straight away lets later tests write freely.
    setrlimit(RLIMIT_FSIZE, &limit);

    EXPECT_FALSE(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is byte for byte what it was before the failed save.
    EXPECT_EQ(file.readAll(), old);
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].contains(u"--> SaveConfig:"_qs));
    // The failure goes to the log only, and no prompt is shown.
    EXPECT_TRUE(prompter.prompts().isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir(u"elsewhere"_qs));
    // A folder standing where the file should be also makes the save fail.
    EXPECT_FALSE(SaveConfig(SysConfig(), dir.filePath(u"elsewhere"_qs)));
}

} // namespace
