#include "intervalrollcall.h"

#include "linksender.h"
#include "monitorflags.h"
#include "registries.h"
#include "runlog.h"
#include "sysconfig.h"

#include <cmath>
#include <exception>

IntervalRollCall::IntervalRollCall(QList<RollCallEntry> entries, const Registries& registries, LinkSender& link, const MonitorFlags& flags,
                                   SysConfig& config, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_entries(std::move(entries))
    , m_registries(registries)
    , m_link(link)
    , m_flags(flags)
    , m_config(config)
    , m_hooks(std::move(hooks))
{
    connect(&m_timer, &QTimer::timeout, this, &IntervalRollCall::dianmingTimerTimer);
}

int IntervalRollCall::pause() const
{
    bool isNumber = false;
    const int milliseconds = m_config.jgdianming_jiangetime.trimmed().toInt(&isNumber);
    return isNumber && milliseconds > 0 ? milliseconds : 1000;
}

void IntervalRollCall::jiangetimeChange(int milliseconds)
{
    m_config.jgdianming_jiangetime = QString::number(milliseconds);
}

void IntervalRollCall::pausebtClick()
{
    if (running()) {
        m_timer.stop();
    } else {
        m_timer.setInterval(pause());
        m_stopped = false;
        m_timer.start();
    }
    emit changed();
}

void IntervalRollCall::stopbtClick()
{
    stop();
    emit finished();
}

void IntervalRollCall::stop()
{
    m_timer.stop();
    m_stopped = true;
}

void IntervalRollCall::dianmingTimerTimer()
{
    if (!m_busy) {
        dianmingbtClick();
    }
}

void IntervalRollCall::dianmingbtClick()
{
    if (m_stopped || m_flags.ListRefreshing || m_busy || m_entries.isEmpty()) {
        return;
    }
    m_busy = true;
    bool done = false;
    try {
        m_index = std::max<qsizetype>(m_index, 0);
        const RollCallEntry& entry = m_entries[m_index];
        m_status = QStringLiteral("正在处理: [") + entry.plate + u']';
        m_progress = int(std::lround(double(m_index + 1) / double(m_entries.size()) * 100));
        if (m_hooks.focusRow) {
            m_hooks.focusRow(entry.row);
        }
        if (TCarInfo* car = m_registries.FindCarById(entry.vehicleId)) {
            if (m_hooks.AddToLiveTable) {
                m_hooks.AddToLiveTable(*car);
            }
            m_link.SendData(LinkKinds::TerminalCommand, car->terminalNumber, QStringLiteral("0,0"));
        }
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("间隔点名:") + QString::fromLocal8Bit(error.what()));
    }
    if (m_index + 1 < m_entries.size()) {
        ++m_index;
    } else if (m_loop) {
        m_index = -1;
    } else {
        m_status = QStringLiteral("处理完成!");
        stop();
        done = true;
    }
    m_busy = false;
    emit changed();
    if (done) {
        emit finished();
    }
}
