#pragma once

#include <QDateTime>
#include <QThread>

#include <atomic>

class Clock;
class LinkSession;
class TtbGisIdTCPClient;

// Reads the connection and queues every chunk; on a read error it disconnects the client.
class TIdGisReadThread final : public QThread {
    Q_OBJECT

public:
    TIdGisReadThread(TtbGisIdTCPClient& client, LinkSession& session, const Clock& clock);

    // Readable from any thread.
    QDateTime lastReadTime() const;
    int pendingCount() const { return m_pendingCount; }
    void requestStop() { m_stop = true; }

protected:
    void run() override;

private:
    TtbGisIdTCPClient& m_client;
    LinkSession& m_session;
    const Clock& m_clock;
    std::atomic<qint64> m_lastRead;
    std::atomic<int> m_pendingCount{0};
    std::atomic<bool> m_stop{false};
};

// Takes the queued chunks one at a time and has the main thread process each before taking
// the next, so that events keep the order in which the data arrived.
class TIdGisDowithThread final : public QThread {
    Q_OBJECT

public:
    TIdGisDowithThread(TtbGisIdTCPClient& client, LinkSession& session);

protected:
    void run() override;

private:
    bool handOver(const QByteArray& chunk);

    TtbGisIdTCPClient& m_client;
    LinkSession& m_session;
};
