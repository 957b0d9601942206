/*
 * Base for tool bars that edit SysConfig text members in place. Each add method builds a control,
 * shows the member's value, writes later changes straight back to the member, and appends a
 * caption label and the control.
 */
#include "configtoolbar.h"

#include "sysconfig.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

ConfigToolBar::ConfigToolBar(const QString& title, const QString& name, SysConfig& config, QWidget* parent)
    : QToolBar(title, parent)
    , m_config(config)
{
    setObjectName(name);
}

QSpinBox* ConfigToolBar::addSpinBox(const QString& caption, QString SysConfig::*key, int maximum, const QString& suffix, int step)
{
    auto* spin = new QSpinBox;
    spin->setRange(0, maximum);
    spin->setSingleStep(step);
    spin->setSuffix(suffix);
    // The value is set before the connection is made, so showing it writes nothing back. A value
    // outside 0 to maximum is shown clamped, and the member keeps its text until the user changes
    // the spin box.
    spin->setValue(m_config.numberOf(key));
    connect(spin, &QSpinBox::valueChanged, this, [this, key](int value) { m_config.*key = QString::number(value); });
    addWidget(new QLabel(caption));
    addWidget(spin);
    return spin;
}

QComboBox* ConfigToolBar::addSwitch(const QString& caption, QString SysConfig::*key)
{
    auto* box = new QComboBox;
    box->addItems({SwitchOn, QStringLiteral("关闭")});
    // Only text exactly equal to SwitchOn selects the first item; any other text shows as the off
    // item.
    box->setCurrentIndex(m_config.*key == SwitchOn ? 0 : 1);
    connect(box, &QComboBox::currentTextChanged, this, [this, key](const QString& text) { m_config.*key = text; });
    addWidget(new QLabel(caption));
    addWidget(box);
    return box;
}
