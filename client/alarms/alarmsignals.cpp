/*
 * Turns the last shown-alarm time and the report counter into timer-driven signals: soundTick and
 * blinking compare the time with the mark the previous sound tick left, and rateTick reports how
 * far the counter moved.
 */
#include "alarmsignals.h"

namespace {

bool later(const QDateTime& time, const QDateTime& mark)
{
    return time.isValid() && (!mark.isValid() || time > mark);
}

} // namespace

bool AlarmSignals::soundTick(const QDateTime& lastAlarmTime, bool soundOn)
{
    const bool plays = soundOn && later(lastAlarmTime, m_lastSoundMark);
    m_lastSoundMark = lastAlarmTime;
    return plays;
}

bool AlarmSignals::blinking(const QDateTime& lastAlarmTime) const
{
    return later(lastAlarmTime, m_lastSoundMark);
}

QString AlarmSignals::rateTick(qint64 alarmCounter)
{
    // The counter starts again at 0 past its limit, and so does the mark.
    if (alarmCounter < m_rateMark) {
        // After a wrap, a mark of 899999990 and a counter of 5 give a rate of 5.
        m_rateMark = 0;
    }
    const qint64 rate = alarmCounter - m_rateMark;
    m_rateMark = alarmCounter;
    return QStringLiteral("ALV:%1").arg(rate);
}
