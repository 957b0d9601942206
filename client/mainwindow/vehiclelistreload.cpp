#include "vehiclelistreload.h"

#include "clientcore.h"
#include "runlog.h"

#include <QScopeGuard>

#include <exception>

namespace {

const QString LogPrefix = QStringLiteral("刷新车辆信息进程：");

void log(const char16_t* step)
{
    WriteLog(LogPrefix + QString::fromUtf16(step));
}

} // namespace

VehicleListReload::VehicleListReload(ClientCore& core, VehicleListReloadView& view)
    : m_core(core)
    , m_view(view)
{
}

void VehicleListReload::Run()
{
    if (!m_view.reloadEnabled()) {
        return;
    }
    m_view.setReloadEnabled(false);
    m_core.flags.ListRefreshing = true;
    m_view.setProgress(0);
    m_view.showProgress(true);
    const auto restore = qScopeGuard([this] {
        m_core.flags.ListRefreshing = false;
        m_core.alarmReception.ReceiveHeld();
        m_view.showProgress(false);
        m_view.setProgress(0);
        m_view.setReloadEnabled(true);
    });
    try {
        steps();
    } catch (const std::exception&) {
        log(u"刷新车辆资料出错!");
    }
}

void VehicleListReload::steps()
{
    log(u"刷新开始!");
    m_core.positions.activecar_lastgpstime_index.clear();
    // The grid shows the records about to go.
    m_core.vehicleGrid.clear();
    if (emptyAlarmBuffers) {
        emptyAlarmBuffers();
    }
    log(u"初始各列表!");
    // The fleet on screen stays until the new one has come whole: an application server that
    // fails meanwhile must not leave the seat without vehicles.
    Registries previous;
    previous.swap(m_core.registries);
    if (!LoadVehicleData(m_core, m_view, LogPrefix)) {
        m_core.registries.swap(previous);
        ShowVehicleList(m_view, LogPrefix);
        log(u"刷新车辆资料出错!");
        m_view.tellReloadFailed();
        return;
    }
    ShowVehicleList(m_view, LogPrefix);
    m_view.showFirstVehicle();
    m_core.supervisor.ResubscribeActive();
    log(u"刷新结束!");
}
