#pragma once

#include "configtoolbar.h"

class QComboBox;

// The program's settings changed while monitoring: the skin, the message limit and memory
// trimming.
class SettingsToolBar final : public ConfigToolBar {
    Q_OBJECT

public:
    SettingsToolBar(SysConfig& config, QString skinsDirectory, QWidget* parent = nullptr);

private:
    QString m_skinsDirectory;
    QComboBox* m_skins;
};

// The live map's settings: the map switch, the map and address refresh with their intervals and
// time-outs, and the active target's limit.
class MapSettingsToolBar final : public ConfigToolBar {
    Q_OBJECT

public:
    explicit MapSettingsToolBar(SysConfig& config, QWidget* parent = nullptr);

signals:
    // "地图开关:" turned to "开启".
    void mapSwitchedOn();
};
