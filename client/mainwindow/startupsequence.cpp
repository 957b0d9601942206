/*
 * Runs the main window's start-up. It empties the shared tables and resets the registries, sets up
 * the map and applies the signed-in user's rights. It then loads and lists the vehicles, connects
 * and starts the background services, and logs each step under one prefix. The progress display is
 * shown for the whole run.
 */
#include "startupsequence.h"

#include "clientcore.h"
#include "pumpwait.h"
#include "runlog.h"
#include "sysconfig.h"

#include <exception>

namespace {

const QString LogPrefix = QStringLiteral("系统初始进程：");

void log(const char16_t* step)
{
    WriteLog(LogPrefix + QString::fromUtf16(step));
}

constexpr int OperatorUserType = 2;
constexpr int SettleMs = 200;

} // namespace

StartUpSequence::StartUpSequence(ClientCore& core, StartUpView& view)
    : m_core(core)
    , m_view(view)
{
}

void StartUpSequence::Run()
{
    m_view.showProgress(true);
    // A std::exception ends the remaining steps and is logged, and the progress display is still
    // hidden after it.
    try {
        steps();
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("初始化：") + QString::fromLocal8Bit(error.what()));
    }
    m_view.showProgress(false);
}

void StartUpSequence::steps()
{
    m_view.setProgress(0);
    log(u"初始化开始!");
    m_core.positions.activecar_lastgpstime_index.clear();
    m_core.liveTable.clear();
    m_core.alarms.clear();
    m_core.messages.clear();
    // The grid shows the records about to go.
    m_core.vehicleGrid.clear();
    m_view.resetTables();

    log(u"初始各列表!");
    m_core.registries.ResetRegistries();

    log(u"初始化地图开始!");
    m_view.initialiseMap();
    log(u"初始化地图完成!");
    m_core.started = true;

    log(u"获取用户权限开始!");
    m_core.dm.FlushCommandTypeList();
    // Any user type other than 2 counts as an administrator; an operator also gets the alarm sound
    // switched off.
    const bool administrator = m_core.dm.UserType != OperatorUserType;
    m_view.applyUserRights(administrator);
    log(u"获取用户权限结束!");
    if (!administrator) {
        m_core.config.alarm_sound = QStringLiteral("关闭");
    }

    LoadVehicleData(m_core, m_view, LogPrefix);
    ShowVehicleList(m_view, LogPrefix);

    log(u"等待刷新开始!");
    m_core.eventLoop.wait(SettleMs);
    log(u"等待刷新结束!");

    log(u"连接服务器开始!");
    m_core.supervisor.connectCommand();
    log(u"连接服务器成功!");

    m_core.supervisor.start();
    m_core.mapPipeline.start();
    m_core.trimmer.start();
    m_view.startTimers();
}
