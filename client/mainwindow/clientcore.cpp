/*
 * Assembles the client's services as members wired to each other by reference, then installs the
 * callbacks that join them. Link events go to the position handler, the business logic and alarm
 * reception, and the history, map and monitor hooks read shared state when called. aimLink points
 * the link supervisor at the configured server once the login is known.
 */
#include "clientcore.h"

#include "sysconfig.h"

#include <QDir>

ClientCore::ClientCore(SysConfig& config_, QString programDirectory_, const Clock& clock_, Prompter& prompter_,
                       MapPage& mapPage)
    : config(config_)
    , programDirectory(std::move(programDirectory_))
    , clock(clock_)
    , prompter(prompter_)
    , dm(http, serverWait, config, registries, clock)
    , link(clock)
    , mapBridge(config, mapState, mapPage, eventLoop, geo, prompter, programDirectory)
    , positions(registries, liveTable, config, flags, clock, mapChannels, mapState)
    , alarmLog(programDirectory, clock, registries)
    , business(registries, liveTable, messages, alarms, config, flags, clock, link, prompter)
    , alarmReception(registries, alarms, config, flags, clock)
    , monitor(registries, liveTable, link, mapBridge)
    , supervisor(link, registries, liveTable, clock,
                 [this] { return LinkIdentity{dm.LoginUser, dm.LoginPassword, dm.UserType, m_versionText}; })
    , trimmer(config, clock, prompter)
    , historyQuery(config, registries, history, historyLog, prompter, historyRunner, historyMessages, programDirectory, clock)
{
    historyQuery.sessionToken = [this] { return http.sessionToken(); };
    // History queries count as replaying in replay mode or while playback plays.
    historyQuery.replaying = [this] { return flags.ReplayMode || playback.state() == HistoryPlayback::State::Playing; };
    historyQuery.batchRunning = [this] { return historyBatches.running(); };
    historyQuery.completed = [this](bool rows) { playback.completed(rows); };
    historyBatches.playing = [this] { return playback.state() == HistoryPlayback::State::Playing; };
    dm.ConfigPath = configPath();
    link.decoder().DebugEcho = false;
    // business writes archives to alarmLog through this pointer; both are members of this object.
    business.archive = &alarmLog;
    mapBridge.hooks.fetchProxyParams = [this] { return dm.GetProxyParam(QStringLiteral("ditu")); };
    // Reconnection waits while mapState.MAP_WEB_RESET_flag is true.
    supervisor.reconnectHeld = [this] { return mapState.MAP_WEB_RESET_flag; };
    mapBridge.hooks.LoadCustomPoints = [this] { points.LoadCustomPoints(); };
    monitor.removeFromMap = [this](const QString& plate) { mapChannels.queueRemove(plate); };
    alarmReception.ArchiveAlarm = [this](const QString& plate, const QString& target, const TAlarmData& alarm) {
        return alarmLog.ArchiveAlarm(plate, target, alarm);
    };
    LinkEvents& events = link.events();
    // Position reports reach the live table and the map only through PositionHandler, which
    // filters them further.
    events.OnRecvGps = [this](const QString& target, TGpsData& gps) { positions.OnRecvGps(target, gps); };
    events.OnRecvOperation = [this](const QString& target, int type, const QString& content, const QString& scribe) {
        business.OnRecvOperation(target, type, content, scribe);
    };
    events.OnRecvGpsSendResult = [this](const QString& target, int response, const QString& logStr) {
        business.OnRecvGpsSendResult(target, response, logStr);
    };
    events.OnRecvAlarmOperation = [this](const QString& target, const TAlarmData& alarm) {
        alarmReception.OnRecvAlarmOperation(target, alarm);
    };
    alarmReception.MessageListAdd = [this](int vehicleId, int typeCode, const QString& content, const QString& description,
                                           const QDateTime& time) {
        business.MessageListAdd(vehicleId, typeCode, content, description, time);
    };
    alarmReception.ArchiveMessageIfOn = [this](int vehicleId, int typeCode, const QString& content, const QString& description,
                                               const QDateTime& time) {
        business.ArchiveMessageIfOn(vehicleId, typeCode, content, description, time);
    };
}

QString ClientCore::configPath() const
{
    // Both paths sit under the program directory: sysconfig.ini here and the Layout folder below.
    return QDir(programDirectory).filePath(QStringLiteral("sysconfig.ini"));
}

QString ClientCore::layoutDirectory() const
{
    return QDir(programDirectory).filePath(QStringLiteral("Layout"));
}

void ClientCore::aimLink(const QString& versionText)
{
    supervisor.Host = config.GPSServerIP;
    // Host and port are copied now; a later settings change takes effect only on the next call.
    supervisor.Port = quint16(config.GPSServerPort);
    m_versionText = versionText;
    // Copied at this call, unlike the supervisor's identity, so business does not see a login made
    // after it.
    business.LoginUser = dm.LoginUser;
}
