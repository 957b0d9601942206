#pragma once

#include "jt808frame.h"

#include <QByteArray>

#include <functional>

// Cuts a terminal's byte stream into the runs between flags. A flag that closes a frame may
// open the next, so frames that share a flag are read too; bytes before the first flag, and a
// run longer than any frame, are dropped and counted. Nothing is kept between frames.
class Jt808Framing {
public:
    // Each run between two flags, still escaped; valid while the call runs.
    std::function<void(QByteArrayView escaped)> onFrame;
    // Bytes that can belong to no frame.
    std::function<void(qsizetype count)> onDropped;

    void append(QByteArrayView chunk);
    qsizetype bufferedSize() const { return m_pending.size(); }

private:
    void run(QByteArrayView bytes);
    void drop(qsizetype count);

    QByteArray m_pending;
    bool m_inFrame = false;
    // The frame outgrew the limit: the rest of it up to the next flag goes too.
    bool m_discarding = false;
};
