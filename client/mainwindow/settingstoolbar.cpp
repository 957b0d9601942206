/*
 * Builds two toolbars bound to the config: the settings bar, with the skin choice and the message
 * and memory limits, and the map bar, with switches and intervals for vehicle and address refresh.
 * Each addSwitch and addSpinBox binds a widget to one SysConfig member, with its upper bound and
 * unit. The skin combo is handled here by hand.
 */
#include "settingstoolbar.h"

#include "skins.h"
#include "sysconfig.h"
#include "textutil.h"

#include <QComboBox>
#include <QLabel>

SettingsToolBar::SettingsToolBar(SysConfig& config, QString skinsDirectory, QWidget* parent)
    : ConfigToolBar(QStringLiteral("设置"), QStringLiteral("SettingsToolBar"), config, parent)
    , m_skinsDirectory(std::move(skinsDirectory))
    , m_skins(new QComboBox)
{
    m_skins->setObjectName(QStringLiteral("skins_Combo"));
    // Shown by caption, kept by name.
    for (const QString& name : SkinNames(m_skinsDirectory)) {
        m_skins->addItem(SkinCaption(m_skinsDirectory, name), name);
    }
    // An unknown name leaves the skins off, not the first in the list.
    m_skins->setCurrentIndex(m_skins->findData(TrimText(m_config.skins_Combo)));
    // The stored skin is applied once at construction, before the change handler is connected.
    ApplySkin(m_skinsDirectory, m_skins->currentData().toString());
    connect(m_skins, &QComboBox::currentIndexChanged, this, [this] {
        const QString name = m_skins->currentData().toString();
        // The config keeps the new name only when ApplySkin reports success.
        if (ApplySkin(m_skinsDirectory, name)) {
            m_config.skins_Combo = name;
        }
    });
    addWidget(new QLabel(QStringLiteral("皮肤设置")));
    addWidget(m_skins);
    addSeparator();
    addSpinBox(QStringLiteral("接收信息上限:"), &SysConfig::message_linelimite_t, 100000, QStringLiteral(" 条"));
    addSpinBox(QStringLiteral("自动清理内存间隔:"), &SysConfig::sys_autoclearmem_interval, 1440, QString());
}

MapSettingsToolBar::MapSettingsToolBar(SysConfig& config, QWidget* parent)
    : ConfigToolBar(QStringLiteral("地图刷新"), QStringLiteral("MapSettingsToolBar"), config, parent)
{
    QComboBox* mapSwitch = addSwitch(QStringLiteral("地图开关:"), &SysConfig::ditu_on_off);
    mapSwitch->setObjectName(QStringLiteral("ditu_on_off"));
    // Only a change to the on text emits mapSwitchedOn; switching off emits nothing here.
    connect(mapSwitch, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (text == SwitchOn) {
            emit mapSwitchedOn();
        }
    });
    addSeparator();
    addSwitch(QStringLiteral("车辆刷新:"), &SysConfig::link_ditu_show);
    addSpinBox(QStringLiteral("车辆刷新间隔:"), &SysConfig::car_pos_refresht, 3600, QStringLiteral(" 秒"));
    addSwitch(QStringLiteral("地址刷新:"), &SysConfig::ditu_ad_getrealtime);
    addSpinBox(QStringLiteral("地址刷新间隔:"), &SysConfig::car_addr_refresht, 3600, QStringLiteral(" 秒"));
    addSpinBox(QStringLiteral("地址刷新超时:"), &SysConfig::GET_AD_WEB_runinterval, 60000, QStringLiteral(" 毫秒"), 100);
    addSpinBox(QStringLiteral("获取地址超时:"), &SysConfig::getaddress_timeout, 60000, QStringLiteral(" 毫秒"));
    addSeparator();
    addSpinBox(QStringLiteral("活动目标点上限:"), &SysConfig::actcar_maxp, 100000, QString());
}
