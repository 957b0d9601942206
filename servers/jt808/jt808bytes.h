#pragma once

#include <QByteArray>
#include <QString>

// Big-endian fields of a JT/T 808 body, read in order. The first field that does not fit keeps
// its name as the error, and every read after it gives zero or empty: a reader is checked once,
// at the end.
class Jt808Reader {
public:
    explicit Jt808Reader(QByteArrayView data)
        : m_data(data)
    {
    }

    // Inline: every field of every report comes through these.
    quint8 byte(const char* field)
    {
        return take(1, field) ? quint8(m_data[m_position++]) : 0;
    }
    quint16 word(const char* field)
    {
        if (!take(2, field)) {
            return 0;
        }
        m_position += 2;
        return quint16(quint8(m_data[m_position - 2]) << 8 | quint8(m_data[m_position - 1]));
    }
    quint32 dword(const char* field)
    {
        if (!take(4, field)) {
            return 0;
        }
        const auto* at = reinterpret_cast<const uchar*>(m_data.data() + m_position);
        m_position += 4;
        return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3];
    }
    QByteArrayView bytes(qsizetype count, const char* field)
    {
        if (!take(count, field)) {
            return {};
        }
        m_position += count;
        return m_data.sliced(m_position - count, count);
    }
    // GBK text of a fixed width, its padding of zero bytes and blanks dropped.
    QString text(qsizetype count, const char* field);
    // Everything left, as GBK text.
    QString rest();

    qsizetype remaining() const { return m_data.size() - m_position; }
    bool ok() const { return m_error == nullptr; }
    // Empty while every field fitted.
    QString error() const;

private:
    bool take(qsizetype count, const char* field)
    {
        if (m_error == nullptr && count >= 0 && remaining() >= count) {
            return true;
        }
        if (m_error == nullptr) {
            m_error = field;
        }
        return false;
    }

    QByteArrayView m_data;
    qsizetype m_position = 0;
    const char* m_error = nullptr;
};

// Big-endian fields of a JT/T 808 body, written in order.
class Jt808Writer {
public:
    Jt808Writer& byte(quint8 value);
    Jt808Writer& word(quint16 value);
    Jt808Writer& dword(quint32 value);
    Jt808Writer& bytes(QByteArrayView value);
    // The digits as BCD of count bytes, padded with leading zeros.
    Jt808Writer& bcd(QStringView digits, qsizetype count);
    // GBK text padded with zero bytes (or cut) to count bytes.
    Jt808Writer& text(QStringView value, qsizetype count);
    Jt808Writer& text(QStringView value);

    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// A result of reading outside input: the value, or why there is none.
template <typename T>
struct Jt808Read {
    T value{};
    QString error;

    bool ok() const { return error.isEmpty(); }
};
