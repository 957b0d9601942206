#pragma once

#include <QObject>

class QLocalServer;

// The query program's messages (HistoryChannel): it connects to the window's local socket and
// writes a line per message.
class HistoryMessages final : public QObject {
    Q_OBJECT

public:
    // Listens under the number; false when the name cannot be taken.
    explicit HistoryMessages(qint64 number, QObject* parent = nullptr);
    ~HistoryMessages() override;

    qint64 number() const { return m_number; }
    // A number no other message server of this machine uses: the process id and a count.
    static qint64 NextNumber();
    bool listening() const;
    // Reads what the programs wrote and is waiting, so that their last lines count before
    // anything that follows their end.
    void drain();

signals:
    void progress(int sequence, int position);
    void status(int sequence, int event);

private:
    void accept();
    void read(class QLocalSocket& socket);

    qint64 m_number;
    QLocalServer* m_server;
};
