/*
 * Cuts a byte stream into the runs between 0x7e flags and hands each to onFrame, reporting every
 * byte it throws away to onDropped. A run split across chunks is kept in m_pending until its
 * closing flag. One that outgrows the largest escaped frame is dropped, and m_discarding drops the
 * rest of it up to the next flag.
 */
#include "jt808framing.h"

#include <utility>

void Jt808Framing::drop(qsizetype count)
{
    if (count > 0 && onDropped) {
        onDropped(count);
    }
}

void Jt808Framing::run(QByteArrayView bytes)
{
    if (m_discarding) {
        drop(bytes.size());
        m_discarding = false;
        return;
    }
    // Checked before the shortcut below, so that a run whole in one chunk goes as one split does.
    if (m_pending.size() + bytes.size() > Jt808::MaxEscapedFrame) {
        drop(m_pending.size() + bytes.size());
        m_pending.clear();
        return;
    }
    if (m_pending.isEmpty()) {
        if (!bytes.isEmpty()) {
            onFrame(bytes);
        }
        return;
    }
    QByteArray whole = std::exchange(m_pending, QByteArray());
    whole.append(bytes);
    onFrame(whole);
}

void Jt808Framing::append(QByteArrayView chunk)
{
    qsizetype from = 0;
    while (from < chunk.size()) {
        const qsizetype flag = chunk.indexOf(Jt808::Flag, from);
        if (!m_inFrame) {
            // Outside a frame, the bytes up to the next flag are dropped.
            drop((flag < 0 ? chunk.size() : flag) - from);
            if (flag < 0) {
                return;
            }
            m_inFrame = true;
            from = flag + 1;
            continue;
        }
        if (flag < 0) {
            const QByteArrayView rest = chunk.sliced(from);
            if (m_discarding) {
                drop(rest.size());
            } else if (m_pending.size() + rest.size() > Jt808::MaxEscapedFrame) {
                drop(m_pending.size() + rest.size());
                m_pending.clear();
                // With 2000 pending and 100 more against a 2090 limit, 2100 bytes are dropped.
                m_discarding = true;
            } else {
                m_pending.append(rest);
            }
            return;
        }
        run(chunk.sliced(from, flag - from));
        from = flag + 1;
    }
}
