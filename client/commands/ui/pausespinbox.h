#pragma once

class QSpinBox;
class RollCallPacing;

// "时间间隔:": the pause of a roll call in milliseconds, stored at every change.
QSpinBox* PauseSpinBox(RollCallPacing& pacing);
