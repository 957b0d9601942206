#pragma once

#include "linkdecoder.h"
#include "linkencoder.h"
#include "linksender.h"

#include <QObject>
#include <QRecursiveMutex>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class Clock;
class LinkSession;
class TIdGisReadThread;

// Connect could not reach the server; the message is "服务器没有响应。".
class EtbIdGisClientConnectError : public std::runtime_error {
public:
    EtbIdGisClientConnectError();
    QString message() const;
};

// The client's one connection to the GPS communication server. A read thread queues what
// arrives, a processing thread hands each chunk to the main thread, where the decoder raises
// the events in arrival order. Lines are sent from the caller's thread.
class TtbGisIdTCPClient final : public QObject, public LinkSender {
    Q_OBJECT

public:
    explicit TtbGisIdTCPClient(const Clock& clock, QObject* parent = nullptr);
    // Raises no event: the handlers are detached before the connection is closed.
    ~TtbGisIdTCPClient() override;

    QString Host;
    quint16 Port = 0;
    QString LogName;
    QString LogPwd;
    QString SysV;
    int UsrType = 0;
    // A line not taken by the server within this time breaks the connection.
    int SendTimeoutMs = 5000;

    // Raised on the thread that calls Connect.
    std::function<void()> OnConnect;
    // Raised on the main thread by Disconnect, on the read thread when the connection breaks:
    // a handler only records the state.
    std::function<void()> OnDisconnect;

    LinkEvents& events() { return m_decoder.events; }
    // ReadByLine, IsLocalClient, DebugEcho of the wire format.
    LinkDecoder& decoder() { return m_decoder; }

    // Throws EtbIdGisClientConnectError when the server cannot be reached.
    void Connect(int timeoutMs = -1);
    void Disconnect();
    bool Connected() const;
    // What the read thread has queued and the main thread not yet taken.
    qsizetype QueuedBytes() const;
    int SendData(int mainType, int subType, const QString& p1, const QString& p2) override;
    using LinkSender::SendData;
    void SendLogon();
    void ClearQueue();

    // The running read thread, none while closed.
    const TIdGisReadThread* GisClientThread() const;
    // Whether a read or processing thread of this or an earlier connection still runs.
    bool ThreadsRunning() const;

private:
    friend class TIdGisReadThread;
    friend class TIdGisDowithThread;

    void readFailed(LinkSession& session);
    // Sends on the current session; a send that fails ends it.
    bool send(const QByteArray& line);
    void processChunk(const QByteArray& chunk);
    // Ends the current session when it is the given one (or any, for nullptr).
    void endSession(const LinkSession* expected);
    void reapFinishedSessions();

    const Clock& m_clock;
    LinkDecoder m_decoder;
    mutable QRecursiveMutex m_lock;
    std::shared_ptr<LinkSession> m_session;
    std::vector<std::shared_ptr<LinkSession>> m_endedSessions;
    LinkSequence m_sequence;
};
