#include "appserverconnection.h"

#include "historyerror.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QThread>

namespace {

constexpr int Unauthorized = 401;
constexpr int TooManyRequests = 429;
// How long a statement refused for the user's other history requests waits to be asked again.
constexpr int RetryMs = 200;
// Answers beyond these are no answers of the application server: history comes in pages.
constexpr qsizetype MaxHeadBytes = 64 * 1024;
constexpr qsizetype MaxBodyBytes = 64 * 1024 * 1024;

} // namespace

qsizetype StatementRows::indexOf(QStringView column) const
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

AppServerConnection::AppServerConnection(QByteArray sessionToken, int timeoutMs)
    : m_token(std::move(sessionToken))
    , m_timeoutMs(timeoutMs)
{
    m_socket.setProxy(QNetworkProxy::NoProxy);
}

void AppServerConnection::connectTo(const QString& host, quint16 port)
{
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(m_timeoutMs)) {
        throw HistoryError(QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(m_socket.errorString()));
    }
}

void AppServerConnection::close()
{
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.waitForDisconnected(m_timeoutMs);
    }
}

StatementRows AppServerConnection::open(const QString& provider, const QString& sql)
{
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("sql"), sql}}).toJson(QJsonDocument::Compact);
    QByteArray request = "POST /v1/providers/" + provider.toLatin1()
        + "/open HTTP/1.1\r\nHost: appserver\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n";
    if (!m_token.isEmpty()) {
        request += "Authorization: Bearer " + m_token + "\r\n";
    }
    request += "\r\n" + body;
    // The user's other history requests (another query of the same user) end soon: their
    // pages are small.
    for (int waited = 0;; waited += RetryMs) {
        m_socket.write(request);
        const Answer answer = receive();
        if (answer.status != TooManyRequests || waited >= m_timeoutMs) {
            return ReadRows(answer);
        }
        QThread::msleep(RetryMs);
    }
}

StatementRows AppServerConnection::ReadRows(const Answer& answer)
{
    const QJsonObject json = QJsonDocument::fromJson(answer.body).object();
    if (answer.status == Unauthorized) {
        throw HistoryError(QStringLiteral("the application server refused the session (401)"));
    }
    if (answer.status / 100 != 2) {
        throw HistoryError(QStringLiteral("the application server answered %1: %2")
                               .arg(answer.status)
                               .arg(json.value(QStringLiteral("error")).toString()));
    }
    StatementRows rows;
    for (const QJsonValue& column : json.value(QStringLiteral("columns")).toArray()) {
        rows.columns.append(column.toString());
    }
    rows.rows = json.value(QStringLiteral("rows")).toArray();
    return rows;
}

AppServerConnection::Answer AppServerConnection::receive()
{
    std::optional<Answer> answer;
    while (!(answer = ReadAnswer(m_received))) {
        readMore();
    }
    m_received.remove(0, answer->length);
    return *answer;
}

std::optional<AppServerConnection::Answer> AppServerConnection::ReadAnswer(QByteArrayView bytes)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (bytes.size() > MaxHeadBytes) {
            throw HistoryError(QStringLiteral("the application server's answer has no end of head"));
        }
        return std::nullopt;
    }
    const QList<QByteArray> lines = bytes.first(headEnd).toByteArray().split('\n');
    Answer answer;
    answer.status = lines.first().split(' ').value(1).toInt();
    qsizetype length = 0;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) {
            length = line.mid(colon + 1).trimmed().toLongLong();
        }
    }
    if (answer.status == 0 || length < 0 || length > MaxBodyBytes) {
        throw HistoryError(QStringLiteral("the application server's answer does not read"));
    }
    answer.length = headEnd + 4 + length;
    if (bytes.size() < answer.length) {
        return std::nullopt;
    }
    answer.body = bytes.sliced(headEnd + 4, length).toByteArray();
    return answer;
}

void AppServerConnection::readMore()
{
    if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(m_timeoutMs)) {
        throw HistoryError(m_socket.state() == QAbstractSocket::ConnectedState
                               ? QStringLiteral("the application server did not answer in time")
                               : QStringLiteral("the application server closed the connection: %1").arg(m_socket.errorString()));
    }
    m_received += m_socket.readAll();
}
