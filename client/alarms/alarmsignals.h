#pragma once

#include <QDateTime>
#include <QString>

// What tells the dispatcher that alarms arrived: the sound from the first tick after an alarm
// until a tick without a new one, the blinking tab meanwhile, and the alarms per rate tick.
class AlarmSignals {
public:
    // The sound tick: whether the sound plays until the next tick.
    bool soundTick(const QDateTime& lastAlarmTime, bool soundOn);
    // Whether the tab blinks: an alarm came since the last sound tick.
    bool blinking(const QDateTime& lastAlarmTime) const;
    // The rate tick: "ALV:" and the reports since the previous tick.
    QString rateTick(qint64 alarmCounter);

private:
    QDateTime m_lastSoundMark;
    qint64 m_rateMark = 0;
};
