#pragma once

#include <QToolBar>

class QComboBox;
struct SysConfig;

// The settings the dispatcher changes while monitoring: the skin, the message limit, the refresh
// intervals, memory trimming, the map switch and the live map and address refresh. Each control
// writes its key at once.
class SettingsToolBar final : public QToolBar {
    Q_OBJECT

public:
    SettingsToolBar(SysConfig& config, QString skinsDirectory, QWidget* parent = nullptr);

    QComboBox* skinBox() const { return m_skins; }

private:
    void addSpinBox(const QString& caption, QString SysConfig::*key, int maximum, const QString& suffix, int step = 1);
    void addSwitch(const QString& caption, QString SysConfig::*key);

    SysConfig& m_config;
    QString m_skinsDirectory;
    QComboBox* m_skins;
};
