#pragma once

#include "linkevents.h"
#include "linkframing.h"

#include <QByteArray>
#include <QList>

class CommaFields;
class LinkSender;

// Cuts the byte stream from the GPS server into lines and raises one event per line.
// Socket-free: whoever reads the connection feeds ProcessReceived, one chunk at a time, on the
// thread that handles the events.
class LinkDecoder {
public:
    static constexpr qsizetype MaxBuffer = LinkFraming::MaxBuffer;

    LinkDecoder();
    LinkDecoder(const LinkDecoder&) = delete;
    LinkDecoder& operator=(const LinkDecoder&) = delete;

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

    qsizetype bufferedSize() const { return m_framing.bufferedSize(); }

private:
    void frame(QByteArrayView chunk);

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

    LinkFraming m_framing;
    bool m_processing = false;
    QList<QByteArray> m_deferred;
};
