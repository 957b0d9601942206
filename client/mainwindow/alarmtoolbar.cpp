/*
 * Builds the alarm toolbar from labelled combo boxes and spin boxes. Each control starts from the
 * current settings and writes changes straight back into SysConfig, or into AlarmReception for the
 * receiving choice. addChoice records each combo with its caption so settingsMenu can mirror it as
 * a menu, and the sound controls also raise soundChanged.
 */
#include "alarmtoolbar.h"

#include "alarmreception.h"
#include "sysconfig.h"

#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>

namespace {

const QString Off = QStringLiteral("关闭");

} // namespace

AlarmToolBar::AlarmToolBar(SysConfig& config, AlarmReception& reception, QWidget* parent)
    : QToolBar(QStringLiteral("报警"), parent)
    , m_config(config)
{
    setObjectName(QStringLiteral("AlarmToolBar"));
    // Choice indexes map to reception modes: 0 full, 1 half, 2 off; this box starts at "全开启"
    // rather than from the settings.
    m_receiving = addChoice(QStringLiteral("dxBar_alarm_recvflag"), QStringLiteral("接收报警："),
                            {QStringLiteral("全开启"), QStringLiteral("半开启"), Off}, QStringLiteral("全开启"));
    connect(m_receiving, &QComboBox::currentIndexChanged, this, [&reception](int index) {
        reception.receiving = index == 1 ? AlarmReceiving::Half : index == 2 ? AlarmReceiving::Off : AlarmReceiving::Full;
    });
    // Binds a combo to a string member of SysConfig through a member pointer, copying the shown
    // text on every change.
    const auto keepText = [this](QComboBox* box, QString SysConfig::*key) {
        connect(box, &QComboBox::currentTextChanged, this, [this, key](const QString& text) { m_config.*key = text; });
    };
    keepText(addChoice(QStringLiteral("dxBar_alarm_tjbj_flag"), QStringLiteral("统计报警记录:"),
                       {SwitchOn, Off, QStringLiteral("只开启消息"), QStringLiteral("只开启屏蔽")}, config.alarm_tjbj_flag),
             &SysConfig::alarm_tjbj_flag);
    keepText(addChoice(QStringLiteral("dxBar_alarm_logflag"), QStringLiteral("报警日志存档:"), {SwitchOn, Off}, config.alarm_logflag),
             &SysConfig::alarm_logflag);
    m_sound = addChoice(QStringLiteral("dxBar_alarm_sound"), QStringLiteral("报警声音:"), {SwitchOn, Off}, config.alarm_sound);
    keepText(m_sound, &SysConfig::alarm_sound);
    // Connected after keepText, so with direct connections the setting is already written when
    // soundChanged reaches its receivers.
    connect(m_sound, &QComboBox::currentTextChanged, this, &AlarmToolBar::soundChanged);

    const auto addSpin = [this](const QString& name, const QString& caption, int value, int step, const QString& suffix) {
        auto* spin = new QSpinBox;
        spin->setObjectName(name);
        spin->setRange(0, 1000000);
        spin->setSingleStep(step);
        spin->setSuffix(suffix);
        // The value is set after the range, which would otherwise clamp it to the spin box's
        // default maximum of 99; the connections come afterwards, so this first value writes
        // nothing back.
        spin->setValue(value);
        addWidget(new QLabel(caption));
        addWidget(spin);
        return spin;
    };
    QSpinBox* length = addSpin(QStringLiteral("dxBar_alarm_sound_SpinEdit"), QStringLiteral("报警声音时长:"),
                               config.numberOf(&SysConfig::alarm_sound_SpinEdit), 100, QStringLiteral(" 毫秒"));
    connect(length, &QSpinBox::valueChanged, this, [this](int value) {
        m_config.alarm_sound_SpinEdit = QString::number(value);
        emit soundChanged();
    });
    QSpinBox* abnormal = addSpin(QStringLiteral("dxBar_Limite_alarm_value_SpinEdit"), QStringLiteral("异常报警缓冲间隔:"),
                                 config.Limite_alarmcarlist_value, 1, QStringLiteral(" 秒"));
    connect(abnormal, &QSpinBox::valueChanged, this, [this](int value) { m_config.Limite_alarmcarlist_value = value; });
    QSpinBox* normal = addSpin(QStringLiteral("dxBar_Limite_alarm_normal_value_SpinEdit"), QStringLiteral("通用报警缓冲间隔:"),
                               config.Limite_alarmcarlist_normal_value, 1, QStringLiteral(" 秒"));
    connect(normal, &QSpinBox::valueChanged, this, [this](int value) { m_config.Limite_alarmcarlist_normal_value = value; });
    keepText(addChoice(QStringLiteral("dxBar_alarm_information_flag"), QStringLiteral("报警操作提示:"), {SwitchOn, Off},
                       config.alarm_information_flag),
             &SysConfig::alarm_information_flag);
}

QComboBox* AlarmToolBar::addChoice(const QString& name, const QString& caption, const QStringList& items, const QString& current)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    // A current value missing from the items, such as an empty setting, selects the first item.
    box->setCurrentIndex(qMax(0, int(items.indexOf(current))));
    addWidget(new QLabel(caption));
    addWidget(box);
    m_choices.append({caption, box});
    return box;
}

QMenu* AlarmToolBar::settingsMenu(QWidget* parent) const
{
    auto* menu = new QMenu(QStringLiteral("报警参数设置"), parent);
    for (const auto& [caption, box] : m_choices) {
        QMenu* choice = menu->addMenu(caption);
        auto* items = new QActionGroup(choice);
        for (int i = 0; i < box->count(); ++i) {
            QAction* item = items->addAction(box->itemText(i));
            item->setCheckable(true);
            choice->addAction(item);
            // Choosing an item changes the combo, so the setting is written through the same
            // connections as on the bar.
            connect(item, &QAction::triggered, box, [box = box, i] { box->setCurrentIndex(i); });
        }
        connect(choice, &QMenu::aboutToShow, items, [box = box, items] {
            // Marks the combo's current item when the submenu opens; the group keeps one item
            // checked at a time, and an index of -1 finds no action.
            if (QAction* current = items->actions().value(box->currentIndex())) {
                current->setChecked(true);
            }
        });
    }
    return menu;
}

void AlarmToolBar::switchOffReceiving()
{
    // Setting the texts fires the same signals as a user's choice, so reception goes off and the
    // sound setting is written and announced.
    m_receiving->setCurrentText(Off);
    m_sound->setCurrentText(Off);
}
