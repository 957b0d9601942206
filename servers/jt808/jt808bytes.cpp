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
    return 0;
}

} // namespace

bool Jt808Reader::take(qsizetype count, const char* field)
{
    if (m_error != nullptr) {
        return false;
    }
    if (count < 0 || remaining() < count) {
        m_error = field;
        return false;
    }
    return true;
}

quint8 Jt808Reader::byte(const char* field)
{
    if (!take(1, field)) {
        return 0;
    }
    return quint8(m_data[m_position++]);
}

quint16 Jt808Reader::word(const char* field)
{
    if (!take(2, field)) {
        return 0;
    }
    const quint16 value = quint16(quint8(m_data[m_position]) << 8 | quint8(m_data[m_position + 1]));
    m_position += 2;
    return value;
}

quint32 Jt808Reader::dword(const char* field)
{
    if (!take(4, field)) {
        return 0;
    }
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | quint8(m_data[m_position + i]);
    }
    m_position += 4;
    return value;
}

QByteArrayView Jt808Reader::bytes(qsizetype count, const char* field)
{
    if (!take(count, field)) {
        return {};
    }
    const QByteArrayView value = m_data.sliced(m_position, count);
    m_position += count;
    return value;
}

QString Jt808Reader::bcd(qsizetype count, const char* field)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QString digits;
    digits.reserve(count * 2);
    for (const char packed : bytes(count, field)) {
        digits.append(QLatin1Char(Digits[quint8(packed) >> 4])).append(QLatin1Char(Digits[quint8(packed) & 0x0f]));
    }
    return digits;
}

QString Jt808Reader::text(qsizetype count, const char* field)
{
    QByteArrayView value = bytes(count, field);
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
    encoded.append(QByteArray(count - encoded.size(), '\0'));
    return bytes(encoded);
}

Jt808Writer& Jt808Writer::text(QStringView value)
{
    return bytes(Gbk::encode(value));
}
