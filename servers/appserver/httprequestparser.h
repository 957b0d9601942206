#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

struct HttpRequest {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (names compare case-insensitively), empty if none.
    QByteArray header(QByteArrayView name) const;
    bool keepAlive() const;
};

// Reads HTTP/1.1 requests from a byte stream, one after another, within fixed limits: a peer
// can make it hold no more than a request line, the headers and one body of at most MaxBody.
class HttpRequestParser {
public:
    static constexpr qsizetype MaxLine = 8 * 1024;
    static constexpr qsizetype MaxHeaderBytes = 64 * 1024;
    static constexpr int MaxHeaders = 100;
    static constexpr qsizetype MaxBody = 1024 * 1024;

    enum class State { NeedMore, Complete, Failed };

    // Takes more bytes; the state says whether a request is complete or the stream is bad.
    State feed(QByteArrayView bytes);
    State state() const { return m_state; }
    // With Complete: the request; the parser then goes on with the bytes after it.
    HttpRequest take();
    // With Failed: the status to answer with (400, 411, 413, 431, 501, 505).
    int errorStatus() const { return m_errorStatus; }
    bool hasPartialRequest() const { return !m_buffer.isEmpty() || m_phase != Phase::Head; }

private:
    enum class Phase { Head, Body };

    State parse();
    State fail(int status);
    bool parseHead(QByteArrayView head);

    QByteArray m_buffer;
    Phase m_phase = Phase::Head;
    HttpRequest m_request;
    qsizetype m_bodyLength = 0;
    State m_state = State::NeedMore;
    int m_errorStatus = 0;
};
