#pragma once

#include "linkevents.h"

#include <QByteArray>
#include <QList>

class CommaFields;
class LinkSender;

// Cuts the byte stream from the GPS server into lines and raises one event per line.
// Socket-free: whoever reads the connection feeds ProcessReceived, one chunk at a time, on the
// thread that handles the events.
class LinkDecoder {
public:
    // A partial line longer than this is given up, so that a peer that never ends its line
    // cannot grow the client's memory without limit.
    static constexpr qsizetype MaxBuffer = 4 * 1024 * 1024;

    LinkEvents events;
    bool ReadByLine = true;
    bool IsLocalClient = false;
    bool DebugEcho = false;
    // This connection's own "address:port": another-client reports about it are not raised.
    QString LocalAddress;
    // Acknowledges alarms that carry a key (only with IsLocalClient).
    LinkSender* sender = nullptr;

    void ProcessReceived(QByteArrayView chunk);
    void DispatchLine(QByteArrayView body);

    qsizetype bufferedSize() const { return m_buffer.size() - m_begin; }

private:
    void frame(QByteArrayView chunk);
    QByteArrayView pending() const { return QByteArrayView(m_buffer).sliced(m_begin); }
    void consume(qsizetype count);
    void keepOnly(qsizetype count);
    qsizetype findEnd();
    qsizetype partialMarker() const;

    void otherData(QByteArrayView data) const;
    void reportLine(QByteArrayView body) const;

    void dispatchSession(int subType, const CommaFields& payload, QByteArrayView payloadText, QByteArrayView body);
    void dispatchBusiness(int subType, const CommaFields& payload, QByteArrayView payloadText, QByteArrayView body);
    void dispatchPosition(const CommaFields& payload, QByteArrayView body);
    void dispatchOperation(const CommaFields& payload, QByteArrayView payloadText, bool base64Scribe,
                           QByteArrayView body);
    void dispatchAlarm(int subType, const CommaFields& payload, QByteArrayView body);
    void dispatchSendResult(const CommaFields& payload);
    void dispatchImage(const CommaFields& payload, QByteArrayView body);

    QByteArray m_buffer;
    qsizetype m_begin = 0;
    // How far the pending partial line has been searched for its end.
    qsizetype m_scanned = 0;
    bool m_processing = false;
    QList<QByteArray> m_deferred;
};
