/*
 * Loads the vehicle count, the vehicles and their customers into the registries, then has the view
 * build the list from them; each step is logged with the caller's prefix as it starts and ends.
 */
#include "vehiclelistload.h"

#include "clientcore.h"
#include "runlog.h"

#include <QScopeGuard>

namespace {

void log(const QString& prefix, const char16_t* step)
{
    WriteLog(prefix + QString::fromUtf16(step));
}

} // namespace

bool LoadVehicleData(ClientCore& core, VehicleListLoadView& view, const QString& logPrefix)
{
    log(logPrefix, u"获取车辆总数开始!");
    core.dm.VehicleTotal = core.dm.GetDataCount();
    log(logPrefix, u"获取车辆总数结束!");
    log(logPrefix, u"获取车辆列表数据开始!");
    core.dm.onProgress = [&view](int percent) { view.setProgress(percent); };
    bool loaded = false;
    {
        // Clears the callback on any exit, a throw included, so it does not outlive the load.
        const auto noProgress = qScopeGuard([&core] { core.dm.onProgress = nullptr; });
        loaded = core.dm.FlushCarInfoList();
    }
    log(logPrefix, u"获取车辆列表数据结束!");
    log(logPrefix, u"获取车辆附加数据开始!");
    // Customers load even when the vehicles failed; either failure makes the result false.
    loaded = core.dm.FlushConsumerInfoList() && loaded;
    log(logPrefix, u"获取车辆附加数据结束!");
    return loaded;
}

void ShowVehicleList(VehicleListLoadView& view, const QString& logPrefix)
{
    log(logPrefix, u"写入车辆列表表格开始!");
    view.buildVehicleList();
    log(logPrefix, u"写入车辆列表表格结束!");
}
