#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace Gbk {

namespace {

// The two-byte characters of code page 936 as the converter reads them, looked up instead of
// converted: link fields are short, and a converter call costs more than the text it converts.
// A pair that the converter does not read as one character holds 0.
class PairTable {
public:
    PairTable()
    {
        QStringDecoder decoder("GBK");
        for (int lead = FirstLead; lead <= LastByte; ++lead) {
            for (int trail = FirstTrail; trail <= LastByte; ++trail) {
                const char pair[] = {char(lead), char(trail)};
                decoder.resetState();
                const QString character = decoder.decode(QByteArrayView(pair, 2));
                if (character.size() == 1 && character[0] != QChar::ReplacementCharacter) {
                    m_units[index(lead, trail)] = character[0].unicode();
                }
            }
        }
    }

    char16_t unit(unsigned char lead, unsigned char trail) const
    {
        return lead >= FirstLead && lead <= LastByte && trail >= FirstTrail && trail <= LastByte ? m_units[index(lead, trail)]
                                                                                                 : 0;
    }

private:
    static constexpr int FirstLead = 0x81;
    static constexpr int FirstTrail = 0x40;
    static constexpr int LastByte = 0xFE;
    static constexpr int Trails = LastByte - FirstTrail + 1;

    static size_t index(int lead, int trail) { return size_t((lead - FirstLead) * Trails + trail - FirstTrail); }

    std::array<char16_t, (LastByte - FirstLead + 1) * Trails> m_units{};
};

const PairTable& pairs()
{
    static const PairTable table;
    return table;
}

QString converted(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GBK");
    decoder.resetState();
    return decoder.decode(bytes);
}

} // namespace

// ASCII reads the same in code page 936; most fields on the wire are plain numbers and take
// this short way past the converter.
QByteArray encode(QStringView text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return text.toLatin1();
    }
    thread_local QStringEncoder encoder("GBK");
    encoder.resetState();
    return encoder.encode(text);
}

QString decode(QByteArrayView bytes)
{
    QString text;
    decode(bytes, text);
    return text;
}

// ASCII bytes and whole pairs are read here; anything else (a lone lead byte, a single byte
// of 128 or above, a pair outside the table) leaves the whole text to the converter, so that
// the result is always the converter's.
void decode(QByteArrayView bytes, QString& text)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype ascii = 0;
    while (ascii < size && in[ascii] < 0x80) {
        ++ascii;
    }
    if (ascii == size) {
        text = QLatin1StringView(bytes);
        return;
    }
    const PairTable& table = pairs();
    text.resize(size);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = std::copy(in, in + ascii, begin);
    for (qsizetype i = ascii; i < size; ++i) {
        if (in[i] < 0x80) {
            *out++ = in[i];
            continue;
        }
        const char16_t unit = i + 1 < size ? table.unit(in[i], in[i + 1]) : 0;
        if (unit == 0) {
            text = converted(bytes);
            return;
        }
        *out++ = unit;
        ++i;
    }
    text.truncate(out - begin);
}

} // namespace Gbk
