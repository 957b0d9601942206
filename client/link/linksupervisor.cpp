/*
 * Drives the link from two timers on this object's thread. The heartbeat timer sends a heartbeat
 * and reports the read thread's last read time and queue length. The link-check timer reconnects
 * when no data has arrived for more than 29 s, or none was ever read. A reconnect disconnects,
 * connects, logs on with a freshly asked identity and sends a registration command for each
 * vehicle in the live table. A refused log-on drops the link without reconnecting; the next link
 * check then finds no reader and connects again.
 */
#include "linksupervisor.h"

#include "clock.h"
#include "datetimetext.h"
#include "gisthreads.h"
#include "registries.h"
#include "runlog.h"
#include "tbgisidtcpclient.h"
#include "textutil.h"

#include <QScopeGuard>

const QString LinkSupervisor::LogOnRefusedText = QStringLiteral("登录GPS服务器被拒绝：");

LinkSupervisor::LinkSupervisor(TtbGisIdTCPClient& client, Registries& registries, const LiveRows& liveRows,
                               const Clock& clock, std::function<LinkIdentity()> identity, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_registries(registries)
    , m_liveRows(liveRows)
    , m_clock(clock)
    , m_identity(std::move(identity))
{
    // The read thread may report a broken link: only the state is recorded there.
    m_client.OnConnect = [this] { m_linkUp = true; };
    m_client.OnDisconnect = [this] {
        m_linkUp = false;
        m_loggedOn = false;
    };
    // The handlers are called from the decoder. Exceptions from the disconnect are swallowed so
    // that none reaches back into the decoder.
    m_client.events().OnRecvLogResult = [this](bool accepted, int, int, const QString& reason, int) {
        m_loggedOn = accepted;
        emit logOnAnswered(accepted, reason);
        if (!accepted) {
            WriteLog(LogOnRefusedText + reason);
            try {
                RestartLink(false);
            } catch (...) {
            }
        }
    };
    m_heartbeat.setInterval(HeartbeatMs);
    m_linkCheck.setInterval(LinkCheckMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &LinkSupervisor::heartbeatCommand);
    connect(&m_linkCheck, &QTimer::timeout, this, &LinkSupervisor::linkCheckCommand);
}

void LinkSupervisor::start()
{
    m_heartbeat.start();
    m_linkCheck.start();
}

void LinkSupervisor::stop()
{
    m_heartbeat.stop();
    m_linkCheck.stop();
}

void LinkSupervisor::guarded(bool& running, const std::function<void()>& command)
{
    if (running) {
        return;
    }
    running = true;
    // The guard clears the flag even when the command throws; otherwise that command would ignore
    // every later press. The flags are separate, so linkCheckCommand can still run connectCommand.
    const auto done = qScopeGuard([&running] { running = false; });
    command();
}

void LinkSupervisor::RestartLink(bool reconnect)
{
    // The state is also reset here, because OnDisconnect is raised only when a session existed.
    m_client.Disconnect();
    m_linkUp = false;
    m_loggedOn = false;
    if (!reconnect) {
        return;
    }
    try {
        m_client.Host = Host;
        m_client.Port = Port;
        m_client.decoder().IsLocalClient = false;
        // Connect throws when the server cannot be reached. The catch below then skips the log-on,
        // and the link stays down until the next check.
        m_client.Connect(ConnectTimeoutMs);
        // The identity is asked after connecting, at each log-on, so the current password is the
        // one sent.
        const LinkIdentity identity = m_identity();
        m_client.LogName = identity.user;
        m_client.LogPwd = identity.password;
        m_client.SysV = identity.version;
        m_client.UsrType = 0;
        m_client.SendLogon();
    } catch (...) {
        WriteLog(QStringLiteral("重启动连接：连接服务器失败！"));
    }
}

void LinkSupervisor::ResubscribeActive()
{
    // Cells are trimmed and blank ones skipped. A cell that is not a number is looked up as −1.
    // For example, " 17 " finds car 17 and sends its terminal the command code 0 with parameter 0.
    for (const QString& cell : m_liveRows.vehicleIdCells()) {
        const QString id = TrimText(cell);
        if (id.isEmpty()) {
            continue;
        }
        if (TCarInfo* car = m_registries.FindCarById(ParseIntegerOr(id, -1))) {
            car->monitoringState = MonitoringState::Monitored;
            m_client.SendData(LinkKinds::TerminalCommand, car->terminalNumber, QStringLiteral("0,0"));
        }
    }
}

void LinkSupervisor::connectCommand()
{
    // The two steps have separate try blocks, so a failing disconnect still lets the reconnect
    // run. If connecting failed, RestartLink has logged it already; the registration sends then
    // return −1 with nothing sent, but each car is still marked Monitored.
    guarded(m_connecting, [this] {
        try {
            RestartLink(false);
        } catch (...) {
            WriteLog(QStringLiteral("断开连接操作：断开连接操作失败！"));
        }
        try {
            RestartLink(true);
            ResubscribeActive();
        } catch (...) {
            WriteLog(QStringLiteral("开启连接操作：开启连接操作失败！"));
        }
    });
}

void LinkSupervisor::disconnectCommand()
{
    guarded(m_disconnecting, [this] {
        try {
            RestartLink(false);
        } catch (...) {
            WriteLog(QStringLiteral("断开连接操作：断开连接操作失败！"));
        }
    });
}

void LinkSupervisor::sendHeartbeat()
{
    try {
        // P1 is the user type and P2 the reserved "0". Only std::exception is caught here.
        m_client.SendData(LinkKinds::Heartbeat, QString::number(m_identity().userType), QStringLiteral("0"));
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("发送心跳包操作：") + QString::fromLocal8Bit(error.what()));
    }
}

void LinkSupervisor::heartbeatCommand()
{
    guarded(m_beating, [this] {
        sendHeartbeat();
        const TIdGisReadThread* reader = m_client.GisClientThread();
        // A last read time that is not valid, meaning nothing has been read yet, is shown as a
        // failure.
        if (reader != nullptr && reader->lastReadTime().isValid()) {
            emit statusChanged(DateTimeText::formatDateTime(reader->lastReadTime()),
                               u"INB:"_qs + QString::number(reader->pendingCount()));
        } else {
            emit statusChanged(QStringLiteral("获取失败"), QStringLiteral("INB:"));
        }
    });
}

void LinkSupervisor::linkCheckCommand()
{
    guarded(m_checking, [this] {
        const TIdGisReadThread* reader = m_client.GisClientThread();
        // Seconds from the last read to now. The value is −1 when there is no reader or nothing
        // has been read; it is also negative when the last read lies ahead of the clock. For
        // example, a last read 30 s ago gives 30 > 29, so the link reconnects.
        const qint64 silence =
            reader != nullptr && reader->lastReadTime().isValid() ? reader->lastReadTime().secsTo(m_clock.now()) : -1;
        if ((silence > 29 || silence < 0) && !(reconnectHeld && reconnectHeld())) {
            WriteLog(QStringLiteral("心跳超时[%1],重新连接操作!").arg(silence));
            connectCommand();
            // This heartbeat goes out right after reconnecting, without waiting for the next tick
            // of the heartbeat timer.
            sendHeartbeat();
        }
    });
}
