#pragma once

#include "linkdecoder.h"
#include "linksender.h"

#include <QStringList>

// Assigns every event of a decoder and writes each raised event, and each acknowledgement
// sent, as one line of text, so that tests compare whole sequences.
class LinkRecorder final : public LinkSender {
public:
    explicit LinkRecorder(LinkDecoder& decoder);

    int SendData(int mainType, int subType, const QString& p1, const QString& p2) override;

    QStringList lines;
};

// "##,<main>,<sub>,<Base64 of the GBK payload>,\r\n"
QByteArray WireLine(int mainType, int subType, const QString& payload);
QByteArray WireLine(int mainType, int subType, const QByteArray& rawBase64Field);
