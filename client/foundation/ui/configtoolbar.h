#pragma once

#include <QToolBar>

class QComboBox;
class QSpinBox;
struct SysConfig;

// A tool bar of settings whose controls write their key at once.
class ConfigToolBar : public QToolBar {
    Q_OBJECT

protected:
    ConfigToolBar(const QString& title, const QString& name, SysConfig& config, QWidget* parent);

    QSpinBox* addSpinBox(const QString& caption, QString SysConfig::*key, int maximum, const QString& suffix, int step = 1);
    QComboBox* addSwitch(const QString& caption, QString SysConfig::*key);

    SysConfig& m_config;
};
