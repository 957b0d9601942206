#pragma once

#include <QLocalSocket>
#include <QString>

// How the query goes, as the client's window hears of it.
enum class HistoryEvent { Failed = 0, Started = 1, Connected = 2, Fetched = 3, TransferStarted = 4, TransferDone = 5 };

// Messages to the client's window over its local socket (HistoryChannel): a line
// "<message> <wParam> <lParam>\n" each, wParam being the query's sequence number. Each line is
// handed to the system before the next step, so that the window sees the steps as they happen.
// Without a listening window the messages go nowhere.
class ClientMessages {
public:
    ClientMessages() = default;
    ~ClientMessages();
    ClientMessages(const ClientMessages&) = delete;
    ClientMessages& operator=(const ClientMessages&) = delete;

    // Whether the window listens.
    bool open(const QString& window, qint64 sequence);
    void status(HistoryEvent event);
    // position: 0..100
    void progress(int position);
    // Waits for the lines to leave and disconnects.
    void close();

private:
    void send(int message, qint64 value);

    QLocalSocket m_socket;
    qint64 m_sequence = 0;
};
