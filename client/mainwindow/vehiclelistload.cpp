#include "vehiclelistload.h"

#include "clientcore.h"
#include "runlog.h"

#include <QScopeGuard>

void LoadVehicleList(ClientCore& core, VehicleListLoadView& view, const QString& logPrefix)
{
    const auto log = [&logPrefix](const char16_t* step) { WriteLog(logPrefix + QString::fromUtf16(step)); };
    log(u"获取车辆总数开始!");
    core.dm.VehicleTotal = core.dm.GetDataCount();
    log(u"获取车辆总数结束!");
    log(u"获取车辆列表数据开始!");
    core.dm.onProgress = [&view](int percent) { view.setProgress(percent); };
    {
        const auto noProgress = qScopeGuard([&core] { core.dm.onProgress = nullptr; });
        core.dm.FlushCarInfoList();
    }
    log(u"获取车辆列表数据结束!");
    log(u"获取车辆附加数据开始!");
    core.dm.FlushConsumerInfoList();
    log(u"获取车辆附加数据结束!");
    log(u"写入车辆列表表格开始!");
    view.buildVehicleList();
    log(u"写入车辆列表表格结束!");
}
