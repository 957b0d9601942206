/*
 * Takes progress and status messages from a local socket named after a number, as lines of three
 * space-separated integers, and re-emits them as signals. accept hooks each new connection's
 * readyRead to read; drain also picks up pending connections and reads whatever each socket
 * already holds. findChildren reaches the sockets that the server owns.
 */
#include "historymessages.h"

#include "historychannel.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <atomic>

namespace {

// A line longer than this is not a message; the connection goes.
constexpr qsizetype LongestLine = 256;

} // namespace

HistoryMessages::HistoryMessages(qint64 number, QObject* parent)
    : QObject(parent)
    , m_number(number)
    , m_server(new QLocalServer(this))
{
    const QString name = HistoryChannel::SocketName(QString::number(number));
    // A name left behind by an ended run of this program would refuse the new server.
    QLocalServer::removeServer(name);
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whether listening succeeded is not checked here; listening() reports it.
    m_server->listen(name);
    connect(m_server, &QLocalServer::newConnection, this, &HistoryMessages::accept);
}

HistoryMessages::~HistoryMessages() = default;

bool HistoryMessages::listening() const
{
    return m_server->isListening();
}

qint64 HistoryMessages::NextNumber()
{
    static std::atomic<int> count{0};
    // The process id times 100 plus a counter cycling through 0..99; for example, pid 4321 on the
    // third call gives 432102.
    return QCoreApplication::applicationPid() * 100 + count++ % 100;
}

void HistoryMessages::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(*socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HistoryMessages::drain()
{
    accept();
    for (QLocalSocket* socket : findChildren<QLocalSocket*>()) {
        // A zero timeout only pulls in bytes that have already arrived, without blocking.
        while (socket->waitForReadyRead(0)) {
        }
        read(*socket);
    }
}

void HistoryMessages::read(QLocalSocket& socket)
{
    while (socket.canReadLine()) {
        const QList<QByteArray> fields = socket.readLine(LongestLine).trimmed().split(' ');
        bool ok[3] = {};
        const int message = fields.value(0).toInt(&ok[0]);
        const int wParam = fields.value(1).toInt(&ok[1]);
        const int lParam = fields.value(2).toInt(&ok[2]);
        // Any line that is not exactly three integers is skipped; for example, "7 1" and "7 a 2"
        // are both dropped.
        if (fields.size() != 3 || !ok[0] || !ok[1] || !ok[2]) {
            continue;
        }
        // Message numbers other than these two are ignored.
        if (message == HistoryChannel::ProgressMessage) {
            emit progress(wParam, lParam);
        } else if (message == HistoryChannel::StatusMessage) {
            emit status(wParam, lParam);
        }
    }
    // Once every complete line has been read, more than LongestLine bytes still waiting means a
    // line without a break within the limit, so the connection is dropped.
    if (socket.bytesAvailable() > LongestLine) {
        socket.abort();
    }
}
