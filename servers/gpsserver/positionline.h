#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct SimFix;

// The position report line of a fix, byte for byte the line the link encoder makes of the
// report's fields, for a fraction of the work: each text's field is encoded once and kept, and
// the numbers are written straight into a buffer that is reused.
class PositionLineEncoder {
public:
    PositionLineEncoder();

    QByteArray line(const SimFix& fix);

private:
    // The text as its field of the payload, in GBK.
    const QByteArray& field(const QString& text);
    void appendNumber(double value, int decimals);
    void appendNumber(int value);
    void appendTwoDigits(int value);

    const QByteArray m_head;
    QHash<QString, QByteArray> m_fields;
    QByteArray m_payload;
};
