/*
 * Builds the controls the two roll-call windows share: the pause spin box bound to a pacing
 * object, and the start button's look, taken from the pacing's caption and running flag.
 */
#include "rollcallcontrols.h"

#include "rollcallpacing.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

// The box has no parent until a layout takes it; the caller's window then owns it.
QSpinBox* PauseSpinBox(RollCallPacing& pacing)
{
    auto* pause = new QSpinBox;
    pause->setObjectName(QStringLiteral("jiangetime"));
    pause->setRange(1, 99999999);
    pause->setSingleStep(100);
    pause->setSuffix(QStringLiteral(" 毫秒"));
    pause->setValue(pacing.pause());
    QObject::connect(pause, &QSpinBox::valueChanged, &pacing, &RollCallPacing::jiangetimeChange);
    return pause;
}

// Called on each change of the pacing: the pause icon while running, the play icon otherwise.
void ShowStartButton(QPushButton& button, const RollCallPacing& pacing)
{
    button.setText(pacing.startCaption());
    button.setIcon(QApplication::style()->standardIcon(pacing.running() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}
