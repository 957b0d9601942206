#pragma once

#include <QDateTime>
#include <QString>

// The query types of the command line, in its numbering.
enum class HistoryKind { Exact, Normal, Coarse, Operations, Alarms };

// One history query as the client asks for it.
struct HistoryRequest {
    QString host;
    quint16 port = 0;
    HistoryKind kind = HistoryKind::Exact;
    QDateTime start;
    QDateTime end;
    qint64 vehicleId = 0;
    // The client window's number, which names its local socket.
    QString window;
    // Given back with every message, so that the client knows which query it is about.
    qint64 sequence = 0;
    // The result's file name without folder or extension.
    QString baseName;
};
