#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>

class Clock;
class Registries;
class TtbGisIdTCPClient;

// The rows of the live table as link supervision needs them: the vehicle-id cell of each row,
// in table order (empty for a row without one).
class LiveRows {
public:
    virtual ~LiveRows() = default;
    virtual QStringList vehicleIdCells() const = 0;
};

// Who is signed in, as the link's log-on and heartbeat send it.
struct LinkIdentity {
    QString user;
    QString password;
    int userType = 0;
    // V1 "-" V2 "-" V3 of the client's version.
    QString version;
};

// Keeps the main window's link to the GPS server up: connects and logs on, answers a refused
// log-on, sends the heartbeat every 4 s, checks every 8 s that data still arrives and
// reconnects a silent link, registering the live vehicles again. Each of the four commands
// ignores a press while it runs.
class LinkSupervisor final : public QObject {
    Q_OBJECT

public:
    static constexpr int HeartbeatMs = 4000;
    static constexpr int LinkCheckMs = 8000;
    // Longest wait for the server to accept a connection.
    static constexpr int ConnectTimeoutMs = 5000;
    // Followed by the server's reason in the run log and the status bar.
    static const QString LogOnRefusedText;

    // identity is asked at every log-on, so that a changed password is the one sent.
    LinkSupervisor(TtbGisIdTCPClient& client, Registries& registries, const LiveRows& liveRows, const Clock& clock,
                   std::function<LinkIdentity()> identity, QObject* parent = nullptr);

    QString Host;
    quint16 Port = 0;
    // While it answers true (a map page loading, whose waits let the check run) a silent link
    // is not reconnected.
    std::function<bool()> reconnectHeld;

    bool linkUp() const { return m_linkUp; }
    bool loggedOn() const { return m_loggedOn; }

    void RestartLink(bool reconnect);
    void ResubscribeActive();

    // The four commands.
    void connectCommand();
    void disconnectCommand();
    void heartbeatCommand();
    void linkCheckCommand();

    // Starts the heartbeat and link-check timers.
    void start();
    void stop();

signals:
    // The two status panes: the last read time (or "获取失败") and "INB:" with the chunks waiting.
    void statusChanged(const QString& lastRead, const QString& pending);
    // The server's answer to a log-on, with its reason when it refused.
    void logOnAnswered(bool accepted, const QString& reason);

private:
    // Runs a command unless it is running already.
    void guarded(bool& running, const std::function<void()>& command);
    void sendHeartbeat();

    TtbGisIdTCPClient& m_client;
    Registries& m_registries;
    const LiveRows& m_liveRows;
    const Clock& m_clock;
    std::function<LinkIdentity()> m_identity;
    // Written by the read thread too when the connection breaks.
    std::atomic<bool> m_linkUp{false};
    std::atomic<bool> m_loggedOn{false};
    bool m_connecting = false;
    bool m_disconnecting = false;
    bool m_beating = false;
    bool m_checking = false;
    QTimer m_heartbeat;
    QTimer m_linkCheck;
};
