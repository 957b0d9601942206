/*
 * Keeps other lines in a queue with a running byte count, and positions in a hash by vehicle with
 * a queue of vehicle ids in first-arrival order.
 */
#include "seatoutbox.h"

void SeatOutbox::pushMessage(const QByteArray& line)
{
    m_messages.push_back(line);
    m_messageBytes += line.size();
}

void SeatOutbox::pushPosition(qint64 vehicleId, const QByteArray& line)
{
    QByteArray& waiting = m_positions[vehicleId];
    // A null entry is one the lookup above has just created.
    if (waiting.isNull()) {
        m_positionOrder.push_back(vehicleId);
    }
    waiting = line;
}

QByteArray SeatOutbox::takeNext()
{
    if (!m_messages.empty()) {
        QByteArray line = std::move(m_messages.front());
        m_messages.pop_front();
        m_messageBytes -= line.size();
        return line;
    }
    const qint64 vehicleId = m_positionOrder.front();
    m_positionOrder.pop_front();
    return m_positions.take(vehicleId);
}
