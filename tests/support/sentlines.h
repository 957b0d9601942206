#pragma once

#include "base64.h"
#include "gbk.h"
#include "linksender.h"

#include <QStringList>

// Every line sent, as "main,sub,p1,p2", with operation notes decoded as "note:<text>"; or, with
// the link closed, nothing and -1.
class SentLines final : public LinkSender {
public:
    int SendData(int mainType, int subType, const QString& p1, const QString& p2) override
    {
        if (closed) {
            return -1;
        }
        if (LinkKind{mainType, subType} == LinkKinds::StatementOrNote) {
            QByteArray bytes;
            Base64::decode(p2.toLatin1(), bytes);
            lines.append(QStringLiteral("note:") + Gbk::decode(bytes));
        } else {
            lines.append(QStringLiteral("%1,%2,%3,%4").arg(mainType).arg(subType).arg(p1, p2));
        }
        return int(lines.size());
    }
    QStringList lines;
    bool closed = false;
};
