/*
 * Paces a roll call with one QTimer. Each timeout runs one step through dianmingbtClick, which
 * runs the subclass's call and then advance, guarded by the busy, stopped and list-reload flags.
 * The pause is read from the stored setting and written back when it changes or the timer starts.
 */
#include "rollcallpacing.h"

#include "monitorflags.h"
#include "runlog.h"
#include "sysconfig.h"

#include <exception>

namespace {

int storedPause(const SysConfig& config)
{
    bool isNumber = false;
    // A setting that is blank, not a number, zero or negative gives a pause of 1000 ms; " 500 "
    // gives 500.
    const int milliseconds = config.jgdianming_jiangetime.trimmed().toInt(&isNumber);
    return isNumber && milliseconds > 0 ? milliseconds : 1000;
}

} // namespace

RollCallPacing::RollCallPacing(const MonitorFlags& flags, SysConfig& config, QObject* parent)
    : QObject(parent)
    , m_flags(flags)
    , m_config(config)
    , m_pause(storedPause(config))
{
    connect(&m_timer, &QTimer::timeout, this, &RollCallPacing::dianmingTimerTimer);
}

void RollCallPacing::jiangetimeChange(int milliseconds)
{
    // Only the next start picks this up: a running timer keeps the interval it was started with.
    m_pause = milliseconds;
    m_config.jgdianming_jiangetime = QString::number(milliseconds);
}

void RollCallPacing::pausebtClick()
{
    if (running()) {
        m_timer.stop();
    } else if (canStart()) {
        m_timer.setInterval(m_pause);
        m_config.jgdianming_jiangetime = QString::number(m_pause);
        m_stopped = false;
        m_timer.start();
    }
    emit changed();
}

void RollCallPacing::stopbtClick()
{
    stop();
    emit finished();
}

void RollCallPacing::stop()
{
    m_timer.stop();
    m_stopped = true;
}

void RollCallPacing::dianmingTimerTimer()
{
    if (!m_busy) {
        dianmingbtClick();
    }
}

void RollCallPacing::dianmingbtClick()
{
    if (m_stopped || m_flags.ListRefreshing || m_busy) {
        return;
    }
    m_busy = true;
    try {
        call();
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("间隔点名:") + QString::fromLocal8Bit(error.what()));
    }
    advance();
    m_busy = false;
    emit changed();
}
