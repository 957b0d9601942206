#pragma once

#include <QToolBar>

class AlarmReception;
class QComboBox;
class QMenu;
struct SysConfig;

// The alarm settings: whether and how alarms are received, recorded, archived and sounded, the
// two hold-back intervals and the handling prompts. Each control takes effect at once.
class AlarmToolBar final : public QToolBar {
    Q_OBJECT

public:
    AlarmToolBar(SysConfig& config, AlarmReception& reception, QWidget* parent = nullptr);

    // Monitoring operators receive no alarms and hear nothing.
    void switchOffReceiving();
    // "报警参数设置": the bar's choices as a menu whose items set the bar's controls.
    QMenu* settingsMenu(QWidget* parent) const;

signals:
    // "报警声音:" was switched off, or its length changed.
    void soundChanged();

private:
    QComboBox* addChoice(const QString& name, const QString& caption, const QStringList& items, const QString& current);

    SysConfig& m_config;
    // The choices with their captions, in the bar's order.
    QList<std::pair<QString, QComboBox*>> m_choices;
    QComboBox* m_receiving;
    QComboBox* m_sound;
};
