#pragma once

#include <QByteArray>

#include <functional>

// Cuts a byte stream into the bodies of lines between the start marker "##" and CR LF. Line
// ends before a line are skipped, data before a start marker is dropped, a marker cut in two by
// the chunking waits for its second half.
class LinkFraming {
public:
    // A partial line longer than this is given up, so that a peer that never ends its line
    // cannot grow memory without limit.
    static constexpr qsizetype MaxBuffer = 4 * 1024 * 1024;

    // Each complete line's body, in order; the view is valid while the call runs.
    std::function<void(QByteArrayView body)> onLine;
    // Received data that holds no start marker at all.
    std::function<void(QByteArrayView data)> onStray;
    // A partial line that outgrew MaxBuffer, handed over before it is dropped.
    std::function<void(QByteArrayView data)> onOverflow;

    void append(QByteArrayView chunk);
    qsizetype bufferedSize() const { return m_buffer.size() - m_begin; }

private:
    QByteArrayView pending() const { return QByteArrayView(m_buffer).sliced(m_begin); }
    void consume(qsizetype count);
    void keepOnly(qsizetype count);
    qsizetype findEnd();
    qsizetype partialMarker() const;

    QByteArray m_buffer;
    qsizetype m_begin = 0;
    // How far the pending partial line has been searched for its end.
    qsizetype m_scanned = 0;
};
