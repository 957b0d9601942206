#include "immediatemapdisplay.h"

#include "mapdisplayline.h"
#include "mappagebridge.h"
#include "mapstate.h"
#include "runlog.h"
#include "sysconfig.h"

#include <QScopedValueRollback>

ImmediateMapDisplay::ImmediateMapDisplay(MapPageBridge& map, MapState& state, const SysConfig& config)
    : m_map(map)
    , m_state(state)
    , m_config(config)
{
}

void ImmediateMapDisplay::queueActive(const QString& line)
{
    show(line, true);
}

void ImmediateMapDisplay::queueMap(const QString& line)
{
    show(line, false);
}

void ImmediateMapDisplay::show(const QString& line, bool active)
{
    // A page that is still loading has no functions to call yet; a line that arrives while
    // another waits for the page would overtake it, so it is left out.
    if (m_state.MAP_WEB_RESET_flag || m_showing) {
        return;
    }
    const QScopedValueRollback showing(m_showing, true);
    const std::optional<MapDisplayFix> read = ReadMapDisplayLine(line);
    if (!read) {
        WriteLog(QStringLiteral("车辆位置地图显示出错!"));
        return;
    }
    if (active && ++m_state.ActiveFixCount > m_config.numberOf(&SysConfig::actcar_maxp)) {
        m_map.SetActiveVehicle(read->fix.plate.toUpper());
    }
    m_map.ShowVehicleOnMap(read->fix, read->correct);
}
