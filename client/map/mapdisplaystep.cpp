/*
 * Decides, on the main thread, whether a line taken by the map thread reaches the page. Lines are
 * dropped while the list refreshes, in replay mode, before the map thread has started, when blank,
 * and while the page reloads. With vehicle refresh off, ordinary fixes also empty the map outputs.
 * Fixes whose row no longer holds, and ordinary fixes that Overtaken rejects, are skipped; the
 * others are shown, and the correction time goes into their row.
 */
#include "mapdisplaystep.h"

#include "activevehiclerows.h"
#include "mapchannels.h"
#include "mapdisplayline.h"
#include "mappagebridge.h"
#include "mapstate.h"
#include "monitorflags.h"
#include "queueitems.h"
#include "runlog.h"
#include "sysconfig.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

MapDisplayStep::MapDisplayStep(const SysConfig& config, const MonitorFlags& flags, MapState& state, MapPageBridge& map,
                               MapChannels& channels, ActiveVehicleRows& rows)
    : m_config(config)
    , m_flags(flags)
    , m_state(state)
    , m_map(map)
    , m_channels(channels)
    , m_rows(rows)
{
}

void MapDisplayStep::run(const QString& line, bool remove, bool active)
{
    // The page and the grid belong to the main thread; the map thread only hands lines over.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (m_flags.ListRefreshing || m_flags.ReplayMode || !MapDisplayStarted || line.trimmed().isEmpty()) {
        return;
    }
    // clearMapOutputs empties all three map outputs, so pending removals and active fixes are
    // dropped along with the ordinary fixes.
    if (m_config.link_ditu_show != SwitchOn && !remove && !active) {
        m_channels.clearMapOutputs();
        return;
    }
    if (m_config.ditu_on_off != SwitchOn) {
        return;
    }
    try {
        if (remove) {
            m_map.RemoveVehicleFromMap(line.trimmed());
        } else {
            show(line, active);
        }
    } catch (const std::exception&) {
        WriteLog(remove ? QStringLiteral("车辆位置显示删除出错！") : QStringLiteral("车辆位置显示出错！"));
    }
}

void MapDisplayStep::show(const QString& line, bool active)
{
    const std::optional<MapDisplayFix> read = ReadMapDisplayLine(line);
    if (!read || m_state.MAP_WEB_RESET_flag || !RowStillHolds(m_rows, *read)) {
        return;
    }
    const double limit = m_config.numberOf(&SysConfig::car_pos_refresht) * m_config.decimalOf(&SysConfig::car_ls_old_basicdata);
    if (!active && Overtaken(m_rows, *read, &TAC_LT_index::lastPositionRefreshTime, limit)) {
        return;
    }
    // SetActiveVehicle resets ActiveFixCount to 0. Example: with actcar_maxp 3, the fourth active
    // fix sends the active target again and the count restarts.
    if (active && ++m_state.ActiveFixCount > m_config.numberOf(&SysConfig::actcar_maxp)) {
        m_map.SetActiveVehicle(read->fix.plate.toUpper());
    }
    const QString correctionTime = m_map.ShowVehicleOnMap(read->fix, read->correct);
    // The conversion lets events run: the rows may have moved meanwhile.
    if (!correctionTime.isEmpty() && RowStillHolds(m_rows, *read)) {
        m_rows.setCorrectionTime(read->row, correctionTime);
    }
}
