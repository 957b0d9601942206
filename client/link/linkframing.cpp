#include "linkframing.h"

#include "linkencoder.h"

#include <cstring>

namespace {

// The position of marker in text at or after from, or -1; markers are short, so the search
// runs on memchr for their first byte.
qsizetype findMarker(QByteArrayView text, QByteArrayView marker, qsizetype from = 0)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin + from; at < end;) {
        const auto* first = static_cast<const char*>(std::memchr(at, marker.front(), size_t(end - at)));
        if (first == nullptr || end - first < marker.size()) {
            return -1;
        }
        if (QByteArrayView(first, marker.size()) == marker) {
            return first - begin;
        }
        at = first + 1;
    }
    return -1;
}

} // namespace

void LinkFraming::append(QByteArrayView chunk)
{
    if (m_begin == m_buffer.size()) {
        m_buffer.resize(0);
        m_begin = 0;
    } else if (m_begin > 0) {
        m_buffer.remove(0, m_begin);
        m_begin = 0;
    }
    m_buffer.append(chunk);

    while (pending().startsWith(LinkEndMarker)) {
        consume(LinkEndMarker.size());
    }
    qsizetype start = findMarker(pending(), LinkStartMarker);
    if (start < 0) {
        const qsizetype keep = partialMarker();
        if (keep < pending().size() && onStray) {
            onStray(pending().chopped(keep));
        }
        keepOnly(keep);
        return;
    }
    consume(start);
    // Lines are taken out before they are dispatched; the buffer is only compacted on the next
    // chunk, so a body stays valid while its events run.
    for (qsizetype end = findEnd(); end >= 0; end = findEnd()) {
        const QByteArrayView body = pending().sliced(LinkStartMarker.size(), end - LinkStartMarker.size());
        consume(end + LinkEndMarker.size());
        if (onLine) {
            onLine(body);
        }
        start = findMarker(pending(), LinkStartMarker);
        if (start < 0) {
            keepOnly(partialMarker());
            return;
        }
        consume(start);
    }
    if (bufferedSize() > MaxBuffer) {
        const QByteArray dropped = pending().toByteArray();
        keepOnly(0);
        if (onOverflow) {
            onOverflow(dropped);
        }
    }
}

void LinkFraming::consume(qsizetype count)
{
    m_begin += count;
    m_scanned = 0;
}

void LinkFraming::keepOnly(qsizetype count)
{
    m_begin = m_buffer.size() - count;
    m_scanned = 0;
}

qsizetype LinkFraming::findEnd()
{
    const QByteArrayView line = pending();
    const qsizetype from = qMax(LinkStartMarker.size(), m_scanned - (LinkEndMarker.size() - 1));
    const qsizetype end = findMarker(line, LinkEndMarker, from);
    m_scanned = end < 0 ? line.size() : end;
    return end;
}

// A marker cut in two by the chunking waits for its second half.
qsizetype LinkFraming::partialMarker() const
{
    for (const QByteArrayView marker : {LinkStartMarker, LinkEndMarker}) {
        for (qsizetype length = marker.size() - 1; length > 0; --length) {
            if (pending().endsWith(marker.first(length))) {
                return length;
            }
        }
    }
    return 0;
}

