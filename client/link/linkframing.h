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
    qsizetype bufferedSize() const { return m_pending.size(); }

private:
    // Frames data as a chunk of its own, or, right after a line, from the search for the next
    // start marker on; what is left unframed is kept.
    void frame(QByteArrayView data, bool afterLine);
    void keep(QByteArray rest, bool partialLine);
    // Where the pending partial line ends in the chunk, counting its end marker; -1 if not there.
    qsizetype pendingLineEnd(QByteArrayView chunk) const;

    // What is left of the stream: a partial line, a marker cut in two, or the lines after one
    // whose handler failed. Lines are read straight from the chunks; only this is copied.
    QByteArray m_pending;
    // Whether m_pending is one partial line, already searched for its end.
    bool m_partialLine = false;
};
