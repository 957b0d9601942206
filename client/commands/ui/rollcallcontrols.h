#pragma once

class QPushButton;
class QSpinBox;
class RollCallPacing;

// The controls both roll-call windows share.

// "时间间隔:": the window's pause in milliseconds, stored at every change.
QSpinBox* PauseSpinBox(RollCallPacing& pacing);
// "开始" with its start image while paused or not started, "暂停" with its pause image while running.
void ShowStartButton(QPushButton& button, const RollCallPacing& pacing);
