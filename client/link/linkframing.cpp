#include "linkframing.h"

#include "linkencoder.h"

#include <QScopeGuard>

#include <cstring>

namespace {

// The position of marker in text at or after from, or -1; markers are short, so the search
// runs on memchr for their first byte.
qsizetype findMarker(QByteArrayView text, QByteArrayView marker, qsizetype from)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin + from; at < end;) {
        const auto* first = static_cast<const char*>(std::memchr(at, marker.front(), size_t(end - at)));
        if (first == nullptr || end - first < marker.size()) {
            return -1;
        }
        if (std::equal(marker.begin() + 1, marker.end(), first + 1)) {
            return first - begin;
        }
        at = first + 1;
    }
    return -1;
}

// The length of a marker's beginning that ends the text, waiting for the rest of its marker.
qsizetype partialMarker(QByteArrayView text)
{
    for (const QByteArrayView marker : {LinkStartMarker, LinkEndMarker}) {
        for (qsizetype length = marker.size() - 1; length > 0; --length) {
            if (text.endsWith(marker.first(length))) {
                return length;
            }
        }
    }
    return 0;
}

} // namespace

void LinkFraming::append(QByteArrayView chunk)
{
    if (m_pending.isEmpty()) {
        frame(chunk, false);
        return;
    }
    if (!m_partialLine) {
        const QByteArray data = std::exchange(m_pending, QByteArray()).append(chunk);
        frame(data, false);
        return;
    }
    const qsizetype end = pendingLineEnd(chunk);
    if (end < 0) {
        m_pending.append(chunk);
        keep(std::exchange(m_pending, QByteArray()), true);
        return;
    }
    const QByteArray line = std::exchange(m_pending, QByteArray()).append(chunk.first(end));
    m_partialLine = false;
    // A handler that fails leaves the rest of the chunk for the next one.
    auto rest = qScopeGuard([&] { m_pending.append(chunk.sliced(end)); });
    frame(line, false);
    rest.dismiss();
    frame(chunk.sliced(end), true);
}

void LinkFraming::frame(QByteArrayView data, bool afterLine)
{
    qsizetype at = 0;
    // A handler that fails leaves the lines after its own for the next chunk.
    auto unframed = qScopeGuard([&] { keep(data.sliced(at).toByteArray(), false); });
    if (!afterLine) {
        while (data.sliced(at).startsWith(LinkEndMarker)) {
            at += LinkEndMarker.size();
        }
        if (findMarker(data, LinkStartMarker, at) < 0) {
            const QByteArrayView rest = data.sliced(at);
            const qsizetype cut = partialMarker(rest);
            at = data.size() - cut;
            if (cut < rest.size() && onStray) {
                onStray(rest.chopped(cut));
            }
            return;
        }
    }
    for (;;) {
        const qsizetype start = findMarker(data, LinkStartMarker, at);
        if (start < 0) {
            // Whatever follows the last line without a start marker is dropped.
            at = data.size() - partialMarker(data.sliced(at));
            return;
        }
        at = start;
        const qsizetype end = findMarker(data, LinkEndMarker, at + LinkStartMarker.size());
        if (end < 0) {
            unframed.dismiss();
            keep(data.sliced(at).toByteArray(), true);
            return;
        }
        const QByteArrayView body = data.sliced(at + LinkStartMarker.size(), end - at - LinkStartMarker.size());
        at = end + LinkEndMarker.size();
        if (onLine) {
            onLine(body);
        }
    }
}

void LinkFraming::keep(QByteArray rest, bool partialLine)
{
    if (partialLine && rest.size() > MaxBuffer) {
        m_pending.clear();
        m_partialLine = false;
        if (onOverflow) {
            onOverflow(rest);
        }
        return;
    }
    m_pending = std::move(rest);
    m_partialLine = partialLine;
}

// The pending line was searched to its end: its end marker is in the chunk or across the cut.
qsizetype LinkFraming::pendingLineEnd(QByteArrayView chunk) const
{
    if (m_pending.endsWith(LinkEndMarker.front()) && chunk.startsWith(LinkEndMarker.sliced(1))) {
        return LinkEndMarker.size() - 1;
    }
    const qsizetype end = findMarker(chunk, LinkEndMarker, 0);
    return end < 0 ? -1 : end + LinkEndMarker.size();
}
