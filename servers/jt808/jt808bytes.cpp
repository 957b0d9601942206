/*
 * Implements the reader's text helpers, decoding GBK, and the writer, which appends to one growing
 * byte array in big-endian order.
 */
#include "jt808bytes.h"

#include "gbk.h"

namespace {

// A nibble's value, letters included: the reader shows nibbles above 9 as hex letters.
int nibble(QChar digit)
{
    const char16_t unit = digit.unicode();
    if (unit >= u'0' && unit <= u'9') {
        return unit - u'0';
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    // Any other character counts as zero.
    return 0;
}

} // namespace

QString Jt808Reader::text(qsizetype count, const char* field)
{
    QByteArrayView value = bytes(count, field);
    // Only trailing zero bytes and blanks go; the same bytes inside or before the text are kept.
    while (!value.isEmpty() && (value.back() == '\0' || value.back() == ' ')) {
        value.chop(1);
    }
    return Gbk::decode(value);
}

QString Jt808Reader::rest()
{
    return Gbk::decode(bytes(remaining(), "text"));
}

QString Jt808Reader::error() const
{
    return m_error == nullptr ? QString() : QStringLiteral("%1 cut short").arg(QLatin1StringView(m_error));
}

Jt808Writer& Jt808Writer::byte(quint8 value)
{
    m_data.append(char(value));
    return *this;
}

Jt808Writer& Jt808Writer::word(quint16 value)
{
    // High byte first: 0x1234 is written as 12 34.
    return byte(quint8(value >> 8)).byte(quint8(value));
}

Jt808Writer& Jt808Writer::dword(quint32 value)
{
    return word(quint16(value >> 16)).word(quint16(value));
}

Jt808Writer& Jt808Writer::bytes(QByteArrayView value)
{
    m_data.append(value);
    return *this;
}

Jt808Writer& Jt808Writer::bcd(QStringView digits, qsizetype count)
{
    const qsizetype width = count * 2;
    // Too many digits keep the last ones; too few are padded on the left: "13800138000" in 6 bytes
    // becomes 01 38 00 13 80 00.
    const QStringView kept = digits.size() > width ? digits.last(width) : digits;
    QString padded(width - kept.size(), u'0');
    padded.append(kept);
    for (qsizetype i = 0; i < width; i += 2) {
        byte(quint8(nibble(padded[i]) << 4 | nibble(padded[i + 1])));
    }
    return *this;
}

Jt808Writer& Jt808Writer::text(QStringView value, qsizetype count)
{
    QByteArray encoded = Gbk::encode(value).left(count);
    // Zero bytes fill the field up to count.
    encoded.append(QByteArray(count - encoded.size(), '\0'));
    return bytes(encoded);
}

Jt808Writer& Jt808Writer::text(QStringView value)
{
    return bytes(Gbk::encode(value));
}
