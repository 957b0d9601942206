/*
 * Parses HTTP/1.0 and 1.1 requests incrementally from an accumulating buffer in two phases: the
 * head up to the blank line, then a body of exactly Content-Length bytes. feed appends bytes and
 * parses unless a request is already complete or the stream has failed. take hands the finished
 * request out and parses what is left at once, so pipelined requests are found without a new feed.
 * A failure clears the buffer and sticks, recording the status to answer with; chunked bodies are
 * refused, and a POST must carry a length.
 */
#include "httprequestparser.h"

#include "textutil.h"

namespace {

bool isToken(QByteArrayView text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // Excludes control characters, space, DEL, non-ASCII bytes and the listed separators, so
        // "GET" passes while "GE T" or "Host " fails.
        if (code <= 32 || code >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool HttpRequest::keepAlive() const
{
    const QByteArray connection = header("Connection").toLower();
    // HTTP/1.0 stays open only when asked; 1.1 stays open unless "close" appears anywhere, so
    // "Connection: Keep-Alive, Close" closes.
    if (version == "HTTP/1.0") {
        return connection.contains("keep-alive");
    }
    return !connection.contains("close");
}

HttpRequestParser::State HttpRequestParser::feed(QByteArrayView bytes)
{
    if (m_state == State::Failed) {
        return m_state;
    }
    m_buffer.append(bytes);
    // Once Complete, further bytes are only buffered until take is called.
    return m_state == State::Complete ? m_state : parse();
}

HttpRequest HttpRequestParser::take()
{
    HttpRequest request = std::move(m_request);
    m_request = HttpRequest();
    m_phase = Phase::Head;
    m_state = State::NeedMore;
    // Parsing right away means take can leave the parser Complete again, or Failed, on bytes
    // already buffered.
    parse();
    return request;
}

HttpRequestParser::State HttpRequestParser::fail(int status)
{
    m_errorStatus = status;
    m_buffer.clear();
    return m_state = State::Failed;
}

HttpRequestParser::State HttpRequestParser::parse()
{
    if (m_phase == Phase::Head) {
        // Blank lines before a request are allowed.
        while (m_buffer.startsWith("\r\n")) {
            m_buffer.remove(0, 2);
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            const qsizetype firstLine = m_buffer.indexOf("\r\n");
            // With no line end at all, more than MaxLine bytes is a bad request line (400); with a
            // line end but no blank line, more than MaxHeaderBytes is too large a head (431). For
            // example, 9000 bytes with no CRLF give 400.
            if ((firstLine < 0 && m_buffer.size() > MaxLine) || m_buffer.size() > MaxHeaderBytes) {
                return fail(firstLine < 0 ? 400 : 431);
            }
            return m_state = State::NeedMore;
        }
        // end counts the bytes before the blank line, so a head of exactly MaxHeaderBytes is still
        // accepted.
        if (end > MaxHeaderBytes) {
            return fail(431);
        }
        if (!parseHead(QByteArrayView(m_buffer).first(end))) {
            return m_state;
        }
        // Drops the head with its terminating CRLFCRLF, leaving only body bytes and anything after
        // them.
        m_buffer.remove(0, end + 4);
        m_phase = Phase::Body;
    }
    // Later feeds in the Body phase come straight here; a zero length completes at once.
    if (m_buffer.size() < m_bodyLength) {
        return m_state = State::NeedMore;
    }
    m_request.body = m_buffer.left(m_bodyLength);
    m_buffer.remove(0, m_bodyLength);
    return m_state = State::Complete;
}

bool HttpRequestParser::parseHead(QByteArrayView head)
{
    const QList<QByteArrayView> lines = [&] {
        QList<QByteArrayView> result;
        qsizetype at = 0;
        // Uses <= so that the last line, which never ends in CRLF because the blank line was cut
        // off, is still included.
        while (at <= head.size()) {
            qsizetype end = head.indexOf("\r\n", at);
            if (end < 0) {
                end = head.size();
            }
            result.append(head.sliced(at, end - at));
            at = end + 2;
        }
        return result;
    }();
    const QList<QByteArray> requestLine = lines.first().toByteArray().split(' ');
    // The request line must split on single spaces into exactly three parts, so "GET  / HTTP/1.1"
    // with two spaces gives four parts and is refused.
    if (lines.first().size() > MaxLine || requestLine.size() != 3 || !isToken(requestLine[0]) || requestLine[1].isEmpty()) {
        fail(400);
        return false;
    }
    if (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0") {
        // A version such as HTTP/2.0 gets 505, while one not starting with HTTP/ is simply
        // malformed (400).
        fail(requestLine[2].startsWith("HTTP/") ? 505 : 400);
        return false;
    }
    m_request.method = requestLine[0];
    m_request.target = requestLine[1];
    m_request.version = requestLine[2];
    if (lines.size() - 1 > MaxHeaders) {
        fail(431);
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // colon <= 0 rejects lines without a colon and lines starting with one; a continuation
        // line starting with whitespace fails the token check.
        if (colon <= 0 || !isToken(line.first(colon))) {
            fail(400);
            return false;
        }
        m_request.headers.append({line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    }
    if (!m_request.header("Transfer-Encoding").isEmpty()) {
        fail(501);
        return false;
    }
    m_bodyLength = 0;
    int lengths = 0;
    for (const auto& [key, value] : m_request.headers) {
        if (key.compare("Content-Length", Qt::CaseInsensitive) != 0) {
            continue;
        }
        const std::optional<qint64> length = ParseInteger64(value);
        // A second Content-Length is refused even if equal, and an explicit sign such as +5 is
        // rejected by the prefix checks.
        if (++lengths > 1 || !length || *length < 0 || value.startsWith('+') || value.startsWith('-')) {
            fail(400);
            return false;
        }
        if (*length > MaxBody) {
            fail(413);
            return false;
        }
        m_bodyLength = qsizetype(*length);
    }
    // Other methods without Content-Length default to an empty body.
    if (lengths == 0 && m_request.method == "POST") {
        fail(411);
        return false;
    }
    return true;
}
