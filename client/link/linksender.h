#pragma once

#include "linkmessages.h"

#include <QString>

// Sends one line to the GPS server: the sequence number, or -1 with nothing sent when the link
// is closed.
class LinkSender {
public:
    virtual ~LinkSender() = default;
    virtual int SendData(int mainType, int subType, const QString& p1, const QString& p2) = 0;

    int SendData(LinkKind kind, const QString& p1, const QString& p2) { return SendData(kind.mainType, kind.subType, p1, p2); }
};
