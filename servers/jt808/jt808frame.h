#pragma once

#include "jt808bytes.h"

#include <QByteArray>
#include <QString>

namespace Jt808 {
inline constexpr char Flag = 0x7e;
inline constexpr char Escape = 0x7d;
// The body length field has ten bits.
inline constexpr int MaxBodyLength = 1023;
// The longest header (2019, sub-packaged: 21 bytes), the largest body and the check code, every byte
// escaped into two, between the flags.
inline constexpr int MaxEscapedFrame = 2 * (21 + MaxBodyLength + 1);
} // namespace Jt808

// 2011 and 2013 share their header; 2019 marks its own with the version flag.
enum class Jt808Edition { V2013, V2019 };

struct Jt808Header {
    quint16 messageId = 0;
    Jt808Edition edition = Jt808Edition::V2013;
    // 2019 only; its first version is 1.
    quint8 protocolVersion = 1;
    // Bits 10 to 12 of the body attributes: 0 plain, 1 RSA.
    quint8 encryption = 0;
    // The terminal's phone number as its BCD digits: 12 in 2011/2013, 20 in 2019.
    QString phone;
    quint16 serial = 0;
    // Both 0 unless the message is sent in packages; the index counts from 1.
    quint16 packageCount = 0;
    quint16 packageIndex = 0;

    bool subPackaged() const { return packageCount > 0; }
};

struct Jt808Frame {
    Jt808Header header;
    QByteArray body;
};

// The frame between two flags: escapes undone, the check code verified, the header read and the
// body length matched against what follows it.
Jt808Read<Jt808Frame> DecodeJt808Frame(QByteArrayView escaped);
// The same into a frame whose storage is reused, for a stream of frames; the error text, empty
// when the frame reads.
QString DecodeJt808Frame(QByteArrayView escaped, Jt808Frame& frame);

// The whole frame with both flags, escaped; the body is cut to the largest a frame carries.
QByteArray EncodeJt808Frame(const Jt808Header& header, QByteArrayView body);

// The phone number as the vehicle registry holds a SIM number: leading zeros dropped. A view of
// the number given.
QStringView Jt808PhoneKey(QStringView phone);
