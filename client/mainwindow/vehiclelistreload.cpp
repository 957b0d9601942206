#include "vehiclelistreload.h"

#include "clientcore.h"
#include "runlog.h"

#include <QScopeGuard>

#include <exception>

namespace {

void log(const char16_t* step)
{
    WriteLog(QStringLiteral("刷新车辆信息进程：") + QString::fromUtf16(step));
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
    m_core.registries.ResetRegistries();

    log(u"获取车辆总数开始!");
    m_core.dm.VehicleTotal = m_core.dm.GetDataCount();
    log(u"获取车辆总数结束!");
    log(u"获取车辆列表数据开始!");
    m_core.dm.onProgress = [this](int percent) { m_view.setProgress(percent); };
    const auto noProgress = qScopeGuard([this] { m_core.dm.onProgress = nullptr; });
    m_core.dm.FlushCarInfoList();
    log(u"获取车辆列表数据结束!");
    log(u"获取车辆附加数据开始!");
    m_core.dm.FlushConsumerInfoList();
    log(u"获取车辆附加数据结束!");
    log(u"写入车辆列表表格开始!");
    m_view.buildVehicleList();
    log(u"写入车辆列表表格结束!");

    m_view.showFirstVehicle();
    m_core.supervisor.ResubscribeActive();
    log(u"刷新结束!");
}
