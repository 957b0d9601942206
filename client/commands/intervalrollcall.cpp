/*
 * Steps through a fixed list of entries. Each call focuses the entry's row, adds its vehicle to
 * the live table and sends it the terminal command. Advance then moves to the next entry, wraps to
 * the start when looping, or stops and reports finished.
 */
#include "intervalrollcall.h"

#include "linksender.h"
#include "registries.h"

#include <QTimer>

#include <cmath>

IntervalRollCall::IntervalRollCall(QList<RollCallEntry> entries, const Registries& registries, LinkSender& link, const MonitorFlags& flags,
                                   SysConfig& config, Hooks hooks, QObject* parent)
    : RollCallPacing(flags, config, parent)
    , m_entries(std::move(entries))
    , m_registries(registries)
    , m_link(link)
    , m_hooks(std::move(hooks))
{
}

void IntervalRollCall::call()
{
    if (m_entries.isEmpty()) {
        return;
    }
    // After a wrap m_index is -1, so the next call takes entry 0.
    m_index = std::max<qsizetype>(m_index, 0);
    const RollCallEntry& entry = m_entries[m_index];
    m_status = QStringLiteral("正在处理: [") + entry.plate + u']';
    // With 3 entries, index 0 gives 33 and index 2 gives 100.
    m_progress = int(std::lround(double(m_index + 1) / double(m_entries.size()) * 100));
    if (m_hooks.focusRow) {
        m_hooks.focusRow(entry.row);
    }
    // An unknown vehicle id sends nothing, but the status, progress and focused row are still
    // updated.
    if (TCarInfo* car = m_registries.FindCarById(entry.vehicleId)) {
        if (m_hooks.AddToLiveTable) {
            m_hooks.AddToLiveTable(*car);
        }
        m_link.SendData(LinkKinds::TerminalCommand, car->terminalNumber, QStringLiteral("0,0"));
    }
}

void IntervalRollCall::advance()
{
    if (m_index + 1 < m_entries.size()) {
        ++m_index;
    } else if (m_loop) {
        m_index = -1;
    } else {
        m_status = QStringLiteral("处理完成!");
        stop();
        // The window closes once the step has been shown.
        QTimer::singleShot(0, this, &RollCallPacing::finished);
    }
}
