#pragma once

#include <QByteArray>
#include <QHash>

#include <deque>

// The lines that wait for one seat while its connection is behind. Positions coalesce: a vehicle
// has at most one waiting, its newest, in the place its first took. Every other line (answers,
// alarms, operations, command results) waits in the order it came and is never dropped.
class SeatOutbox {
public:
    void pushMessage(const QByteArray& line);
    void pushPosition(qint64 vehicleId, const QByteArray& line);

    bool isEmpty() const { return m_messages.empty() && m_positionOrder.empty(); }
    // Bytes of the waiting lines other than positions, which the vehicles bound.
    qsizetype messageBytes() const { return m_messageBytes; }
    // The next line to send: the other lines first, then the positions. Not on an empty outbox.
    QByteArray takeNext();

private:
    std::deque<QByteArray> m_messages;
    qsizetype m_messageBytes = 0;
    std::deque<qint64> m_positionOrder;
    QHash<qint64, QByteArray> m_positions;
};
