#pragma once

#include <QToolBar>

class QComboBox;
struct SysConfig;

// A tool bar of settings whose controls write their key at once.
class ConfigToolBar : public QToolBar {
    Q_OBJECT

protected:
    ConfigToolBar(const QString& title, const QString& name, SysConfig& config, QWidget* parent);

    void addSpinBox(const QString& caption, QString SysConfig::*key, int maximum, const QString& suffix, int step = 1);
    void addSwitch(const QString& caption, QString SysConfig::*key);

    SysConfig& m_config;
};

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
};
