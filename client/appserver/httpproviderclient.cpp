/*
 * Speaks the provider protocol as HTTP/1.1 requests written by hand on one QTcpSocket. send builds
 * a POST with a compact JSON body, receive buffers bytes until the head and Content-Length body
 * bytes are in, and post adds the status check and one retry after renewing the session. Every
 * wait goes through waitFor, which is bounded by the timeout and also stops when the socket
 * closes. m_received keeps bytes past one answer for the next, so answers are read in the order
 * requests were sent; openBatches relies on this to keep one request ahead of the answer it reads.
 * Large bodies and large row sets are decoded through PumpWait::waitAside.
 */
#include "httpproviderclient.h"

#include "pumpwait.h"
#include "textutil.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTcpSocket>

namespace {

// JSON numbers arrive as doubles; a whole value becomes qint64, so 42.0 gives 42 while 2.5 stays
// 2.5, and integer columns read as integers. Every other kind goes through toString.
QVariant variantOf(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined()) {
        return {};
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        const auto whole = qint64(number);
        return double(whole) == number ? QVariant(whole) : QVariant(number);
    }
    if (value.isBool()) {
        return value.toBool();
    }
    return value.toString();
}

// The status that marks an ended session, which makes post and openBatches sign in again when a
// renewal statement is set.
constexpr int SessionEnded = 401;
// Answers from this size on, and rows from this count on, are read aside while events run.
constexpr qsizetype LargeAnswer = 256 * 1024;
constexpr qsizetype LargeRows = 5000;

QJsonObject statementBody(const QString& sql)
{
    return {{QStringLiteral("sql"), sql}};
}

QJsonObject batchBody(const QStringList& sqls, const QString& mode = QStringLiteral("open"))
{
    // Checked while the body is built, so an oversized batch fails before anything is sent.
    if (sqls.size() > ProviderClient::MaxBatch) {
        throw ProviderError(QStringLiteral("一次最多%1条语句").arg(ProviderClient::MaxBatch));
    }
    QJsonArray statements;
    for (const QString& sql : sqls) {
        statements.append(QJsonObject{{QStringLiteral("mode"), mode}, {QStringLiteral("sql"), sql}});
    }
    return {{QStringLiteral("statements"), statements}};
}

// Missing "columns" or "rows" keys give empty lists; each cell is converted by variantOf.
ProviderRows rowsOf(const QJsonObject& answer)
{
    ProviderRows rows;
    for (const QJsonValue& column : answer.value(QStringLiteral("columns")).toArray()) {
        rows.columns.append(column.toString());
    }
    for (const QJsonValue& row : answer.value(QStringLiteral("rows")).toArray()) {
        QVariantList values;
        for (const QJsonValue& value : row.toArray()) {
            values.append(variantOf(value));
        }
        rows.rows.append(std::move(values));
    }
    return rows;
}

// A missing rowsAffected reads as 0.
qint64 affectedOf(const QJsonObject& answer)
{
    return qint64(answer.value(QStringLiteral("rowsAffected")).toDouble());
}

// What each statement of a batch's answer gave, read by read.
template <typename Read>
auto resultsOf(const QJsonObject& answer, qsizetype statements, Read read)
{
    const QJsonArray results = answer.value(QStringLiteral("results")).toArray();
    // A result count that differs from the statement count is refused rather than paired wrongly
    // with the caller's statements.
    if (results.size() != statements) {
        throw ProviderError(QStringLiteral("应用服务器的批量应答不完整"));
    }
    QList<decltype(read(QJsonObject()))> all;
    all.reserve(results.size());
    for (const QJsonValue& result : results) {
        all.append(read(result.toObject()));
    }
    return all;
}

QString errorOf(int status, const QJsonObject& answer)
{
    // The server's error text when the body carries one, otherwise for example "HTTP 500".
    return answer.value(QStringLiteral("error")).toString(QStringLiteral("HTTP %1").arg(status));
}

} // namespace

HttpProviderClient::HttpProviderClient(PumpWait& wait, int timeoutMs)
    : m_wait(wait)
    , m_timeoutMs(timeoutMs)
{
}

HttpProviderClient::~HttpProviderClient() = default;

bool HttpProviderClient::waitFor(const std::function<bool()>& condition)
{
    // The wait also ends when the socket drops; condition is checked again afterwards, so a closed
    // connection or a timeout returns false.
    return m_wait.waitUntil(
        [&] { return condition() || m_socket->state() == QAbstractSocket::UnconnectedState; }, m_timeoutMs)
        && condition();
}

void HttpProviderClient::ConnectServer(const QString& host, quint16 port)
{
    if (Connected()) {
        return;
    }
    // A fresh socket replaces any old one, and the buffer is cleared so stale bytes are never read
    // as an answer.
    m_socket = std::make_unique<QTcpSocket>();
    // The program-wide proxy is the map browser's.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_received.clear();
    // A dotted address is used as it is, anything else resolved as a host name.
    if (IsValidIp(host)) {
        m_socket->connectToHost(QHostAddress(host), port);
    } else {
        m_socket->connectToHost(host, port);
    }
    // The reason is the socket's error when it closed, or the timeout message while it is still
    // connecting; the half-open socket is dropped before the throw.
    if (!waitFor([this] { return m_socket->state() == QAbstractSocket::ConnectedState; })) {
        const QString reason = m_socket->state() == QAbstractSocket::UnconnectedState ? m_socket->errorString()
                                                                                       : QStringLiteral("连接超时");
        DisconnectServer();
        throw ProviderError(reason);
    }
}

void HttpProviderClient::DisconnectServer()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    m_received.clear();
}

bool HttpProviderClient::Connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpProviderClient::RenewSessionWith(const QString& provider, const QString& sql)
{
    m_renewProvider = provider;
    m_renewSql = sql;
}

QJsonObject HttpProviderClient::post(const QString& provider, const QByteArray& mode, const QJsonObject& body)
{
    Answer answer = exchange(provider, mode, body);
    // The renewal's own answer is not checked; if it failed, the repeated statement fails too and
    // its status is what gets thrown. A successful renewal stores its token in receive.
    if (answer.status == SessionEnded && !m_renewSql.isEmpty()) {
        exchange(m_renewProvider, "open", statementBody(m_renewSql));
        answer = exchange(provider, mode, body);
    }
    // Any status outside 200–299 throws.
    if (answer.status / 100 != 2) {
        throw ProviderError(errorOf(answer.status, answer.body));
    }
    return answer.body;
}

HttpProviderClient::Answer HttpProviderClient::exchange(const QString& provider, const QByteArray& mode,
                                                       const QJsonObject& json)
{
    send(provider, mode, json);
    return receive();
}

void HttpProviderClient::send(const QString& provider, const QByteArray& mode, const QJsonObject& json)
{
    if (!Connected()) {
        throw ProviderError(QStringLiteral("没有连接到应用服务器"));
    }
    const QByteArray body = QJsonDocument(json).toJson(QJsonDocument::Compact);
    // A session token, once a successful answer has supplied one, goes with every later request as
    // a bearer header.
    QByteArray request = "POST /v1/providers/" + provider.toLatin1() + '/' + mode
        + " HTTP/1.1\r\nHost: appserver\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n";
    if (!m_token.isEmpty()) {
        request += "Authorization: Bearer " + m_token + "\r\n";
    }
    // Written without waiting; the bytes go out while receive waits for the answer.
    m_socket->write(request + "\r\n" + body);
}

HttpProviderClient::Answer HttpProviderClient::receive()
{
    qsizetype headEnd = -1;
    qsizetype length = 0;
    Answer answer;
    QByteArray token;
    // Each pass appends what has arrived. The head is parsed once, when the blank line first
    // appears. The request is complete once head, 4 separator bytes and length body bytes are
    // buffered: a head ending at 120 with length 30 needs 154 bytes.
    const bool complete = waitFor([&] {
        m_received += m_socket->readAll();
        if (headEnd < 0 && (headEnd = m_received.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = m_received.left(headEnd).split('\n');
            // The second word of the status line, so "HTTP/1.1 200 OK" gives 200; a missing word
            // gives 0.
            answer.status = lines.first().split(' ').value(1).toInt();
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                // Without a Content-Length header the length stays 0, and the answer ends right
                // after the head.
                if (name == "content-length") {
                    length = value.toLongLong();
                } else if (name == "x-session-token") {
                    token = value;
                }
            }
        }
        return headEnd >= 0 && m_received.size() >= headEnd + 4 + length;
    });
    if (!complete) {
        DisconnectServer();
        throw ProviderError(QStringLiteral("应用服务器没有应答"));
    }
    // Only this answer's bytes are parsed; invalid JSON or a non-object gives an empty object.
    const QByteArray body = m_received.mid(headEnd + 4, length);
    const auto parse = [&] { answer.body = QJsonDocument::fromJson(body).object(); };
    // Bodies of 256 KiB or more are parsed aside, so events keep running meanwhile.
    if (body.size() >= LargeAnswer) {
        m_wait.waitAside(parse);
    } else {
        parse();
    }
    // Only this answer leaves the buffer; bytes of a following answer stay for the next receive.
    m_received.remove(0, headEnd + 4 + length);
    // The token changes only on a successful answer that carries one.
    if (answer.status / 100 == 2 && !token.isEmpty()) {
        m_token = token;
    }
    return answer;
}

ProviderRows HttpProviderClient::open(const QString& provider, const QString& sql)
{
    const QJsonObject answer = post(provider, "open", statementBody(sql));
    ProviderRows rows;
    const auto read = [&] { rows = rowsOf(answer); };
    // 5000 rows or more are converted aside.
    if (answer.value(QStringLiteral("rows")).toArray().size() >= LargeRows) {
        m_wait.waitAside(read);
    } else {
        read();
    }
    return rows;
}

qint64 HttpProviderClient::execute(const QString& provider, const QString& sql)
{
    return affectedOf(post(provider, "execute", statementBody(sql)));
}

QList<ProviderRows> HttpProviderClient::openBatch(const QString& provider, const QStringList& sqls)
{
    // Zero statements make no request, and one goes in the plain form.
    if (sqls.size() <= 1) {
        return sqls.isEmpty() ? QList<ProviderRows>() : QList<ProviderRows>{open(provider, sqls.first())};
    }
    return resultsOf(post(provider, "batch", batchBody(sqls)), sqls.size(), rowsOf);
}

QList<qint64> HttpProviderClient::executeBatch(const QString& provider, const QStringList& sqls)
{
    if (sqls.size() <= 1) {
        return sqls.isEmpty() ? QList<qint64>() : QList<qint64>{execute(provider, sqls.first())};
    }
    return resultsOf(post(provider, "batch", batchBody(sqls, QStringLiteral("execute"))), sqls.size(), affectedOf);
}

void HttpProviderClient::openBatches(const QString& provider, const QList<QStringList>& batches,
                                     const std::function<void(const QList<ProviderRows>&)>& take)
{
    // A batch of one goes in the plain form, which needs no transaction on the server.
    QList<QJsonObject> bodies;
    // batchBody throws for any batch over MaxBatch, so an oversized batch anywhere stops the run
    // before any request goes out.
    for (const QStringList& batch : batches) {
        bodies.append(batch.size() == 1 ? statementBody(batch.first()) : batchBody(batch));
    }
    qsizetype sent = 0;
    // sent counts requests written; it runs at most one ahead of next, the answer being read.
    auto sendNext = [&] {
        send(provider, batches[sent].size() == 1 ? "open" : "batch", bodies[sent]);
        ++sent;
    };
    if (!batches.isEmpty()) {
        sendNext();
    }
    // With three batches: batch 0 goes out; pass 0 sends 1 and reads 0; pass 1 sends 2 and reads
    // 1; pass 2 only reads 2.
    for (qsizetype next = 0; next < batches.size(); ++next) {
        if (sent < batches.size()) {
            sendNext();
        }
        const Answer answer = receive();
        if (answer.status / 100 != 2) {
            // The batch sent behind it is answered too; the connection stays in step for what
            // follows: a new session and the rest one at a time, or the caller's own retries.
            if (sent > next + 1) {
                // Drains the answer to the request already sent behind the failed one.
                receive();
            }
            if (answer.status != SessionEnded || m_renewSql.isEmpty()) {
                throw ProviderError(errorOf(answer.status, answer.body));
            }
            // Restarts from the refused batch; batches taken already are not repeated. The base
            // class runs each remaining batch through openBatch and so through post, which renews
            // the session and repeats a refused statement.
            ProviderClient::openBatches(provider, batches.mid(next), take);
            return;
        }
        try {
            const qsizetype statements = batches[next].size();
            // A batch of one was sent in the plain form, so its answer body is the rows
            // themselves.
            take(statements == 1 ? QList<ProviderRows>{rowsOf(answer.body)} : resultsOf(answer.body, statements, rowsOf));
        } catch (...) {
            // The answer to the batch behind is still on its way: this connection is out of step.
            DisconnectServer();
            throw;
        }
    }
}
