#include "jt808frame.h"

namespace {

constexpr quint16 LengthMask = 0x03ff;
constexpr int EncryptionShift = 10;
constexpr quint16 EncryptionMask = 0x07;
constexpr quint16 SubPackageBit = 1 << 13;
constexpr quint16 VersionBit = 1 << 14;

qsizetype phoneBytes(Jt808Edition edition)
{
    return edition == Jt808Edition::V2019 ? 10 : 6;
}

Jt808Read<QByteArray> unescape(QByteArrayView escaped)
{
    Jt808Read<QByteArray> result;
    result.value.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char byte = escaped[i];
        if (byte == Jt808::Flag) {
            result.error = QStringLiteral("flag inside the frame");
            return result;
        }
        if (byte != Jt808::Escape) {
            result.value.append(byte);
            continue;
        }
        const char next = i + 1 < escaped.size() ? escaped[i + 1] : '\0';
        if (next != 0x01 && next != 0x02) {
            result.error = QStringLiteral("bad escape");
            return result;
        }
        result.value.append(next == 0x01 ? Jt808::Escape : Jt808::Flag);
        ++i;
    }
    return result;
}

char checkCode(QByteArrayView bytes)
{
    char code = 0;
    for (const char byte : bytes) {
        code ^= byte;
    }
    return code;
}

} // namespace

Jt808Read<Jt808Frame> DecodeJt808Frame(QByteArrayView escaped)
{
    Jt808Read<Jt808Frame> result;
    if (escaped.size() > Jt808::MaxEscapedFrame) {
        result.error = QStringLiteral("frame too long");
        return result;
    }
    const Jt808Read<QByteArray> plain = unescape(escaped);
    if (!plain.ok()) {
        result.error = plain.error;
        return result;
    }
    if (plain.value.isEmpty()) {
        result.error = QStringLiteral("empty frame");
        return result;
    }
    const QByteArrayView checked = QByteArrayView(plain.value).chopped(1);
    if (checkCode(checked) != plain.value.back()) {
        result.error = QStringLiteral("bad check code");
        return result;
    }
    Jt808Reader reader(checked);
    Jt808Header& header = result.value.header;
    header.messageId = reader.word("message id");
    const quint16 attributes = reader.word("body attributes");
    header.encryption = quint8(attributes >> EncryptionShift & EncryptionMask);
    if ((attributes & VersionBit) != 0) {
        header.edition = Jt808Edition::V2019;
        header.protocolVersion = reader.byte("protocol version");
    }
    header.phone = reader.bcd(phoneBytes(header.edition), "phone number");
    header.serial = reader.word("serial number");
    if ((attributes & SubPackageBit) != 0) {
        header.packageCount = reader.word("package count");
        header.packageIndex = reader.word("package index");
        if (reader.ok() && (header.packageCount == 0 || header.packageIndex == 0 || header.packageIndex > header.packageCount)) {
            result.error = QStringLiteral("package %1 of %2").arg(header.packageIndex).arg(header.packageCount);
            return result;
        }
    }
    if (!reader.ok()) {
        result.error = reader.error();
        return result;
    }
    const qsizetype length = attributes & LengthMask;
    if (reader.remaining() != length) {
        result.error = QStringLiteral("body of %1 bytes, %2 announced").arg(reader.remaining()).arg(length);
        return result;
    }
    result.value.body = reader.bytes(length, "body").toByteArray();
    return result;
}

QByteArray EncodeJt808Frame(const Jt808Header& header, QByteArrayView body)
{
    const QByteArrayView kept = body.first(qMin<qsizetype>(body.size(), Jt808::MaxBodyLength));
    quint16 attributes = quint16(kept.size()) | quint16((header.encryption & EncryptionMask) << EncryptionShift);
    if (header.subPackaged()) {
        attributes |= SubPackageBit;
    }
    Jt808Writer plain;
    plain.word(header.messageId);
    if (header.edition == Jt808Edition::V2019) {
        plain.word(attributes | VersionBit).byte(header.protocolVersion);
    } else {
        plain.word(attributes);
    }
    plain.bcd(header.phone, phoneBytes(header.edition)).word(header.serial);
    if (header.subPackaged()) {
        plain.word(header.packageCount).word(header.packageIndex);
    }
    plain.bytes(kept);
    plain.byte(quint8(checkCode(plain.data())));
    QByteArray frame;
    frame.reserve(plain.data().size() + 8);
    frame.append(Jt808::Flag);
    for (const char byte : plain.data()) {
        if (byte == Jt808::Flag || byte == Jt808::Escape) {
            frame.append(Jt808::Escape).append(byte == Jt808::Flag ? '\x02' : '\x01');
        } else {
            frame.append(byte);
        }
    }
    frame.append(Jt808::Flag);
    return frame;
}

QString Jt808PhoneKey(QStringView phone)
{
    qsizetype first = 0;
    while (first < phone.size() && phone[first] == u'0') {
        ++first;
    }
    return phone.sliced(first).toString();
}
