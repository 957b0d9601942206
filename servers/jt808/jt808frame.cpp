/*
 * Decodes and encodes JT/T 808 frames. Decoding undoes escapes only when an escape byte is present
 * and verifies the XOR check code. It then reads the header through Jt808Reader and requires the
 * body to fill exactly what remains. Encoding writes header and body with Jt808Writer and appends
 * the check code of those plain bytes. It then escapes the whole and adds the flags.
 */
#include "jt808frame.h"

#include <cstring>

namespace {

// The body attributes word: bits 0 to 9 body length, 10 to 12 encryption, 13 sub-packaging, 14 the
// 2019 version flag.
constexpr quint16 LengthMask = 0x03ff;
constexpr int EncryptionShift = 10;
constexpr quint16 EncryptionMask = 0x07;
constexpr quint16 SubPackageBit = 1 << 13;
constexpr quint16 VersionBit = 1 << 14;

qsizetype phoneBytes(Jt808Edition edition)
{
    // BCD bytes of the phone number: 20 digits in 2019, 12 before.
    return edition == Jt808Edition::V2019 ? 10 : 6;
}

// Into the buffer, which holds at least as many bytes as the escaped frame; the bytes written,
// or -1 with the error text.
qsizetype unescape(QByteArrayView escaped, char* plain, QString& error)
{
    char* out = plain;
    for (const char* in = escaped.begin(); in != escaped.end(); ++in) {
        char byte = *in;
        if (byte == Jt808::Flag) {
            error = QStringLiteral("flag inside the frame");
            return -1;
        }
        if (byte == Jt808::Escape) {
            // An escape must be followed by 0x01 or 0x02; at the end of the frame it has nothing
            // to stand for.
            if (in + 1 == escaped.end() || (in[1] != 0x01 && in[1] != 0x02)) {
                error = QStringLiteral("bad escape");
                return -1;
            }
            // 0x7d 0x01 stands for 0x7d, and 0x7d 0x02 for 0x7e.
            byte = *++in == 0x01 ? Jt808::Escape : Jt808::Flag;
        }
        *out++ = byte;
    }
    return out - plain;
}

// The phone number's BCD digits into the text given, whose storage is reused.
void readPhone(Jt808Reader& reader, qsizetype count, QString& phone)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    const QByteArrayView packed = reader.bytes(count, "phone number");
    // Two characters per byte; a failed read gives no bytes and so an empty number.
    phone.resize(packed.size() * 2);
    QChar* out = phone.data();
    for (const char byte : packed) {
        *out++ = QChar(Digits[quint8(byte) >> 4]);
        *out++ = QChar(Digits[quint8(byte) & 0x0f]);
    }
}

// Eight bytes at a time, folded at the end: XOR does not care how the bytes are grouped.
char checkCode(QByteArrayView bytes)
{
    quint64 wide = 0;
    qsizetype at = 0;
    // The XOR of bytes 01 02 03 is 00; the folds bring the eight byte lanes of the wide word down
    // to one before the tail is added.
    for (; at + 8 <= bytes.size(); at += 8) {
        quint64 word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        wide ^= word;
    }
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    wide ^= wide >> 8;
    char code = char(wide);
    for (; at < bytes.size(); ++at) {
        code ^= bytes[at];
    }
    return code;
}

} // namespace

QString DecodeJt808Frame(QByteArrayView escaped, Jt808Frame& frame)
{
    if (escaped.size() > Jt808::MaxEscapedFrame) {
        return QStringLiteral("frame too long");
    }
    // Most frames hold no escape and are read where they lie.
    char buffer[Jt808::MaxEscapedFrame];
    // The size check above keeps unescaped output within the buffer, since unescaping never
    // lengthens.
    QByteArrayView plain = escaped;
    if (escaped.contains(Jt808::Escape)) {
        QString error;
        const qsizetype size = unescape(escaped, buffer, error);
        if (size < 0) {
            return error;
        }
        plain = QByteArrayView(buffer, size);
    } else if (escaped.contains(Jt808::Flag)) {
        return QStringLiteral("flag inside the frame");
    }
    if (plain.isEmpty()) {
        return QStringLiteral("empty frame");
    }
    const QByteArrayView checked = QByteArrayView(plain).chopped(1);
    if (checkCode(checked) != plain.back()) {
        return QStringLiteral("bad check code");
    }
    Jt808Reader reader(checked);
    Jt808Header& header = frame.header;
    header.messageId = reader.word("message id");
    const quint16 attributes = reader.word("body attributes");
    header.encryption = quint8(attributes >> EncryptionShift & EncryptionMask);
    header.edition = (attributes & VersionBit) != 0 ? Jt808Edition::V2019 : Jt808Edition::V2013;
    // Before 2019 the header has no version byte; 1 is filled in.
    header.protocolVersion = header.edition == Jt808Edition::V2019 ? reader.byte("protocol version") : 1;
    readPhone(reader, phoneBytes(header.edition), header.phone);
    header.serial = reader.word("serial number");
    header.packageCount = 0;
    header.packageIndex = 0;
    if ((attributes & SubPackageBit) != 0) {
        header.packageCount = reader.word("package count");
        header.packageIndex = reader.word("package index");
        // Checked only when the reads succeeded, so a short header reports the field that was cut
        // rather than a package of zeros.
        if (reader.ok() && (header.packageCount == 0 || header.packageIndex == 0 || header.packageIndex > header.packageCount)) {
            return QStringLiteral("package %1 of %2").arg(header.packageIndex).arg(header.packageCount);
        }
    }
    if (!reader.ok()) {
        return reader.error();
    }
    const qsizetype length = attributes & LengthMask;
    // Must match exactly: trailing bytes are an error as much as missing ones.
    if (reader.remaining() != length) {
        return QStringLiteral("body of %1 bytes, %2 announced").arg(reader.remaining()).arg(length);
    }
    // Into the body's own storage, which a stream of frames reuses.
    frame.body.truncate(0);
    frame.body.append(reader.bytes(length, "body"));
    return {};
}

Jt808Read<Jt808Frame> DecodeJt808Frame(QByteArrayView escaped)
{
    Jt808Read<Jt808Frame> result;
    result.error = DecodeJt808Frame(escaped, result.value);
    return result;
}

QByteArray EncodeJt808Frame(const Jt808Header& header, QByteArrayView body)
{
    const QByteArrayView kept = body.first(qMin<qsizetype>(body.size(), Jt808::MaxBodyLength));
    // The kept size fits the ten length bits, so it never spills into the encryption bits.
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
    // Computed over the unescaped bytes, and escaped with them below if it equals a flag or an
    // escape.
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

QStringView Jt808PhoneKey(QStringView phone)
{
    qsizetype first = 0;
    // "013800138000" gives "13800138000"; a number of only zeros gives an empty view.
    while (first < phone.size() && phone[first] == u'0') {
        ++first;
    }
    return phone.sliced(first);
}
