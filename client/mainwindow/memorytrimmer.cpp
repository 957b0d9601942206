/*
 * Frees memory through ClearMemory in two ways: after the user confirms, or from the periodic tick
 * once the configured number of minutes has passed. Each trim is logged.
 */
#include "memorytrimmer.h"

#include "clearmemory.h"
#include "clock.h"
#include "prompter.h"
#include "runlog.h"
#include "sysconfig.h"

MemoryTrimmer::MemoryTrimmer(const SysConfig& config, const Clock& clock, Prompter& prompter)
    : m_config(config)
    , m_clock(clock)
    , m_prompter(prompter)
    , m_lastTrim(clock.now())
{
}

void MemoryTrimmer::start()
{
    // Restarting the time here makes the first automatic trim wait a full interval after start.
    m_lastTrim = m_clock.now();
}

void MemoryTrimmer::trimOnRequest()
{
    if (m_prompter.messageBox(QStringLiteral("确定要进行清理内存操作吗？"), QStringLiteral("清理内存提示"), PromptIcon::Question,
                              PromptButtons::YesNo)
        != PromptAnswer::Yes) {
        return;
    }
    // While a manual trim runs, the tick returns at once. A manual trim does not reset the
    // automatic interval.
    m_manualRunning = true;
    ClearMemory();
    m_manualRunning = false;
    WriteLog(QStringLiteral("内存手动清理完成！"));
}

void MemoryTrimmer::trimWhenDue()
{
    if (m_manualRunning) {
        return;
    }
    const QDateTime current = m_clock.now();
    // Whole minutes are compared, e.g. 359 s gives 5, which is below a 6-minute interval. An
    // interval of 0 trims on every tick.
    if (m_lastTrim.secsTo(current) / 60 < m_config.numberOf(&SysConfig::sys_autoclearmem_interval)) {
        return;
    }
    ClearMemory();
    m_lastTrim = current;
    WriteLog(QStringLiteral("内存自动清理完成！"));
}
