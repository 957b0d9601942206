/*
 * Builds the pause spin box of a roll call; it starts at the pacing's stored pause and passes each
 * new value to jiangetimeChange as it changes.
 */
#include "pausespinbox.h"

#include "rollcallpacing.h"

#include <QSpinBox>

QSpinBox* PauseSpinBox(RollCallPacing& pacing)
{
    auto* pause = new QSpinBox;
    pause->setObjectName(QStringLiteral("jiangetime"));
    // The floor of 1 ms keeps the pause above zero; the arrows step by 100 ms.
    pause->setRange(1, 99999999);
    pause->setSingleStep(100);
    pause->setSuffix(QStringLiteral(" 毫秒"));
    pause->setValue(pacing.pause());
    QObject::connect(pause, &QSpinBox::valueChanged, &pacing, &RollCallPacing::jiangetimeChange);
    return pause;
}
