#pragma once

#include "linkevents.h"
#include "linkframing.h"
#include "linkmessages.h"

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
    // A line being decoded: its sub type, its body as received and its payload.
    struct Received {
        int subType;
        QByteArrayView body;
        QByteArrayView payloadText;
        const CommaFields& payload;
    };
    using Decode = void (LinkDecoder::*)(const Received&);

    // The decoder of a kind; null for kinds taken in without an event.
    static Decode decoderOf(LinkKind kind);

    void frame(QByteArrayView chunk);
    void otherData(QByteArrayView data) const;
    void reportLine(QByteArrayView body) const;

    void logResult(const Received& line);
    void unitInformation(const Received& line);
    void heartbeatReply(const Received& line);
    void otherClientInfo(const Received& line);
    void otherClientGone(const Received& line);
    void unknownSession(const Received& line);
    void commandResult(const Received& line);
    void positionReport(const Received& line);
    void operation(const Received& line);
    void operationWithBase64Scribe(const Received& line);
    void raiseOperation(const Received& line, bool base64Scribe);
    void otherOperation(const Received& line);
    void imageInfo(const Received& line);
    void alarmReport(const Received& line);
    void callCentreResult(const Received& line);
    void imageInfoNew(const Received& line);
    void unknownKind(const Received& line);

    LinkFraming m_framing;
    // The position report being raised, kept from line to line so that its texts reuse their
    // storage; no other line is dispatched while an event runs.
    QString m_target;
    TGpsData m_gps;
    bool m_processing = false;
    QList<QByteArray> m_deferred;
};
