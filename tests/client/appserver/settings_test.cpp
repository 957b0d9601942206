/*
 * Checks the network and vehicle-list settings: the order of NetworkSettings::Check, how
 * FromConfig fills a form from SysConfig, and how Apply writes a form into config and into an ini
 * file in a temporary directory. The two dialogs built on these and the about dialog's version
 * line are checked too. stored() reads one key back from that file, giving nullopt for a key never
 * written.
 */
#include "aboutdialog.h"
#include "inifile.h"
#include "networksettings.h"
#include "networksettingsdialog.h"
#include "scriptedprompter.h"
#include "sysconfig.h"
#include "vehiclelistsettings.h"
#include "vehiclelistsettingsdialog.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class SettingsTest : public testing::Test {
protected:
    QString path() const { return directory.filePath(u"sysconfig.ini"_qs); }
    std::optional<QString> stored(const QString& section, const QString& key) const
    {
        return IniFile(path()).read().value(section, key);
    }

    QTemporaryDir directory;
    SysConfig config;
};

TEST_F(SettingsTest, NetworkChecksStopAtTheFirstFailureInOrder)
{
    NetworkSettingsForm form;
    // Both proxies are on so their checks take part.
    form.mapProxy.enabled = true;
    form.addressProxy.enabled = true;
    using Fix = std::function<void()>;
    const std::pair<const char16_t*, Fix> steps[] = {
        {u"指定的数据服务器地址不能为空！", [&] { form.dataServerAddress = u"gps.example.com"_qs; }},
        {u"指定的数据服务器地址IP不合法！", [&] { form.dataServerAddress = u" 10.0.0.1 "_qs; }},
        {u"指定的数据服务器端口不能为空！", [&] { form.dataServerPort = u"219"_qs; }},
        {u"指定的GPS服务器地址不能为空！", [&] { form.gpsServerAddress = u"localhost"_qs; }},
        {u"指定的GPS服务器地址IP不合法！", [&] { form.gpsServerAddress = u"10.0.0.2"_qs; }},
        {u"指定的GPS服务器端口不能为空！", [&] { form.gpsServerPort = u"3900"_qs; }},
        {u"指定的更新服务器地址不能为空！", [&] { form.updateServerAddress = u"10.0.0.256"_qs; }},
        {u"指定的更新服务器地址IP不合法！", [&] { form.updateServerAddress = u"10.0.0.3"_qs; }},
        {u"指定的更新服务器端口不能为空！", [&] { form.updateServerPort = u"80"_qs; }},
        {u"指定的地图服务器地址IP不合法！", [&] { form.mapProxy.address = u"10.0.0.4"_qs; }},
        {u"指定的地图服务器端口不能为空！", [&] { form.mapProxy.port = u"8080"_qs; }},
        {u"指定的地址服务器地址IP不合法！", [&] { form.addressProxy.address = u"10.0.0.5"_qs; }},
        {u"指定的地址服务器端口不能为空！", [&] { form.addressProxy.port = u"8081"_qs; }},
    };
    for (const auto& [message, fix] : steps) {
        EXPECT_EQ(NetworkSettings::Check(form), QString::fromUtf16(message));
        fix();
    }
    EXPECT_EQ(NetworkSettings::Check(form), std::nullopt);
}

TEST_F(SettingsTest, ProxyFieldsCountOnlyWhenTheProxyIsOnAndSetByHand)
{
    NetworkSettingsForm form = NetworkSettings::FromConfig(SysConfig());
    for (ProxyForm* proxy : {&form.mapProxy, &form.addressProxy}) {
        proxy->address = u"proxy.example.com"_qs;
        proxy->port.clear();
    }
    form.mapProxy.enabled = false;
    form.mapProxy.automaticParameters = false;
    form.addressProxy.enabled = true;
    form.addressProxy.automaticParameters = true;
    // A host name with no port passes because the map proxy is off and the address proxy takes its
    // parameters automatically.
    EXPECT_EQ(NetworkSettings::Check(form), std::nullopt);

    // Apply still writes the switched-off map proxy's address, with its switch stored as 关闭.
    ASSERT_TRUE(NetworkSettings::Apply(form, config, path()));
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"ditu_proxy_ip"_qs), u"proxy.example.com"_qs);
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"ditu_proxy_switch"_qs), u"关闭"_qs);
}

TEST_F(SettingsTest, AutomaticProxyParametersLeaveTheFileAlone)
{
    ASSERT_TRUE(IniFile(path()).writeString(u"SYS_PROXY"_qs, u"AD_proxy_ip"_qs, u"10.1.1.1"_qs));
    ASSERT_TRUE(IniFile(path()).writeString(u"SYS_PROXY"_qs, u"AD_proxy_userpw"_qs, u"secret"_qs));
    // With automatic parameters on, FromConfig hides the config's address, and Apply leaves
    // address, password and auth type in the file alone while writing link parameter, switch and
    // mode keys.
    config.AD_proxy_autogetparam = SwitchOn;
    config.AD_proxy_ip = u"10.9.9.9"_qs;
    NetworkSettingsForm form = NetworkSettings::FromConfig(config);
    // Parameters fetched from the server are not shown.
    EXPECT_TRUE(form.addressProxy.automaticParameters);
    EXPECT_EQ(form.addressProxy.address, QString());
    form.addressProxy.linkParameter = u"keep-alive"_qs;
    form.compatibilityMode = 1;
    form.addressMode = 1;

    ASSERT_TRUE(NetworkSettings::Apply(form, config, path()));
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"AD_proxy_ip"_qs), u"10.1.1.1"_qs);
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"AD_proxy_userpw"_qs), u"secret"_qs);
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"AD_proxy_authtype"_qs), std::nullopt);
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"AD_proxy_linkparam"_qs), u"keep-alive"_qs);
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"AD_proxy_autogetparam"_qs), u"开启"_qs);
    EXPECT_EQ(stored(u"SYS_MYCUSTOM"_qs, u"System_Mode"_qs), u"1"_qs);
    EXPECT_EQ(stored(u"SYS_MYCUSTOM"_qs, u"addresstype"_qs), u"1"_qs);
    // Written though the form never set it: FromConfig took it from config.
    EXPECT_EQ(stored(u"SYS_Network"_qs, u"DBServerPort"_qs), u"219"_qs);
    // Keys the dialog does not own stay out of the file.
    EXPECT_EQ(stored(u"SYS_MYCUSTOM"_qs, u"Work_Type"_qs), std::nullopt);
}

TEST_F(SettingsTest, ManualProxyIsShownAndWrittenWithItsAuthentication)
{
    // Spaces around config values are tolerated: " 关闭 " reads as manual parameters and " basic "
    // ticks basic authentication.
    config.ditu_proxy_autogetparam = u" 关闭 "_qs;
    config.ditu_proxy_switch = SwitchOn;
    config.ditu_proxy_ip = u"10.2.2.2"_qs;
    config.ditu_proxy_authtype = u" basic "_qs;
    NetworkSettingsForm form = NetworkSettings::FromConfig(config);
    EXPECT_TRUE(form.mapProxy.enabled);
    EXPECT_EQ(form.mapProxy.address, u"10.2.2.2"_qs);
    EXPECT_TRUE(form.mapProxy.basicAuthentication);
    form.mapProxy.basicAuthentication = false;
    form.mapProxy.userId = u"dispatch"_qs;

    ASSERT_TRUE(NetworkSettings::Apply(form, config, path()));
    // Unticking basic authentication writes an empty auth type rather than leaving the key out;
    // autogetparam is written back trimmed.
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"ditu_proxy_authtype"_qs), QString());
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"ditu_proxy_userid"_qs), u"dispatch"_qs);
    EXPECT_EQ(stored(u"SYS_PROXY"_qs, u"ditu_proxy_autogetparam"_qs), u"关闭"_qs);
}

TEST_F(SettingsTest, PortThatIsNoNumberStopsSilentlyKeepingWhatWasTaken)
{
    NetworkSettingsForm form = NetworkSettings::FromConfig(config);
    form.dataServerAddress = u" 10.0.0.1 "_qs;
    form.dataServerPort = u" 2190 "_qs;
    form.gpsServerAddress = u"10.0.0.2"_qs;
    form.gpsServerPort = u"39x"_qs;
    form.updateServerAddress = u"10.0.0.3"_qs;
    // Apply trims and takes fields in order, stopping at the GPS port "39x" and returning false:
    // the data server address and port (" 2190 " as 2190) and the GPS address are already in
    // config, the GPS port and update address keep their defaults, and no file is written.
    EXPECT_FALSE(NetworkSettings::Apply(form, config, path()));
    EXPECT_EQ(config.DBServerIP, u"10.0.0.1"_qs);
    EXPECT_EQ(config.DBServerPort, 2190);
    EXPECT_EQ(config.GPSServerIP, u"10.0.0.2"_qs);
    EXPECT_EQ(config.GPSServerPort, SysConfig().GPSServerPort);
    EXPECT_EQ(config.UpdateIP, SysConfig().UpdateIP);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SettingsTest, NetworkDialogTellsTheFailureAndStaysOpen)
{
    ScriptedPrompter prompter;
    NetworkSettingsDialog dialog(config, path(), prompter);
    auto* address = dialog.findChild<QLineEdit*>(u"GPSServerIP"_qs);
    ASSERT_NE(address, nullptr);
    dialog.show();
    address->setFocus();
    QApplication::processEvents();
    // Focusing a field shows its help text in the status bar.
    EXPECT_EQ(dialog.findChild<QStatusBar*>()->currentMessage(), u"GPS服务器的IP地址"_qs);

    // Every tab in sight, none behind scroll buttons.
    const QTabBar* tabs = dialog.findChild<QTabBar*>();
    ASSERT_EQ(tabs->count(), 4);
    // The last tab's right edge lies within the bar's width.
    EXPECT_LE(tabs->tabRect(3).right(), tabs->width());

    address->setText(u"gps.example.com"_qs);
    // A failed confirm shows Check's message under the caption 错误, leaves the dialog rejected and
    // writes nothing; once corrected, confirm accepts, updates config and writes the file.
    dialog.confirm();
    EXPECT_EQ(prompter.texts(), QStringList{u"指定的GPS服务器地址IP不合法！"_qs});
    EXPECT_EQ(prompter.prompts()[0].caption, u"错误"_qs);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(path()));

    address->setText(u"10.0.0.9"_qs);
    dialog.confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(config.GPSServerIP, u"10.0.0.9"_qs);
    EXPECT_EQ(stored(u"SYS_Network"_qs, u"GPSServerIP"_qs), u"10.0.0.9"_qs);
}

TEST_F(SettingsTest, VehicleListSettingsStopAtADayFieldThatIsNoNumberAndSaveAllTheSame)
{
    config.ShowCarInfoType = ParseShowSet(u"0,1,5"_qs);
    VehicleListForm form = VehicleListSettings::FromConfig(config);
    EXPECT_EQ(form.inspectionDays, u"15"_qs);
    EXPECT_TRUE(form.mileageOn);
    form.columns.reset();
    form.inspectionDays = u" 20 "_qs;
    form.serviceDays = u"x"_qs;
    form.contractDays = u"30"_qs;
    form.mileageOn = false;

    // Returns true and writes the file although service days "x" is no number: inspection days "
    // 20 " becomes 20, service days keep 15, and the fields after it (contract 30, mileage off)
    // are not taken, so FWDQ_days stays 15 and BYLC_flag 1. Reset columns are stored as an empty
    // string.
    ASSERT_TRUE(VehicleListSettings::Apply(form, config, path()));
    EXPECT_TRUE(config.ShowCarInfoType.none());
    EXPECT_EQ(config.NJ_days, 20);
    EXPECT_EQ(config.WH_days, 15);
    EXPECT_EQ(config.FWDQ_days, 15);
    EXPECT_EQ(config.BYLC_flag, 1);
    EXPECT_EQ(stored(u"SYS_GpsView"_qs, u"ShowCarInfoType"_qs), QString());
    EXPECT_EQ(stored(u"SYS_MYCUSTOM"_qs, u"NJ_days"_qs), u"20"_qs);

    // With every day field a number, the later fields apply too: contract days 30 and mileage off
    // as flag 0.
    form.serviceDays = u"7"_qs;
    ASSERT_TRUE(VehicleListSettings::Apply(form, config, path()));
    EXPECT_EQ(config.FWDQ_days, 30);
    EXPECT_EQ(config.BYLC_flag, 0);
    EXPECT_EQ(config.NJ_days_flag, 1);
}

TEST_F(SettingsTest, VehicleListDialogTicksTheShownColumns)
{
    config.ShowCarInfoType = ParseShowSet(u"1,32"_qs);
    VehicleListSettingsDialog dialog(config, path());
    auto* columns = dialog.findChild<QListWidget*>(u"ShowCarInfoType"_qs);
    ASSERT_NE(columns, nullptr);
    // One item per field; ticked items are written as their indices, ascending and
    // comma-separated, e.g. "1,2,32".
    ASSERT_EQ(columns->count(), FieldCount);
    EXPECT_EQ(columns->item(32)->text(), u"系统分组三级"_qs);
    EXPECT_EQ(columns->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(columns->item(2)->checkState(), Qt::Unchecked);
    columns->item(2)->setCheckState(Qt::Checked);
    dialog.confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored(u"SYS_GpsView"_qs, u"ShowCarInfoType"_qs), u"1,2,32"_qs);
}

TEST(AboutDialog, ShowsTheVersionOfTheSignIn)
{
    // The sign-in's version text is put after "Ver:" unchanged.
    EXPECT_EQ(AboutDialog::VersionLine(u"6-8-6"_qs), u"版本号：Ver:6-8-6"_qs);
}

} // namespace
