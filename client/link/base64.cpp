#include "base64.h"

#include <array>

namespace Base64 {

namespace {

constexpr std::array<qint8, 256> decodingTable()
{
    std::array<qint8, 256> table{};
    table.fill(-1);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = qint8(i);
    }
    return table;
}

constexpr std::array<qint8, 256> Sextets = decodingTable();

} // namespace

QByteArray encode(QByteArrayView bytes)
{
    return bytes.toByteArray().toBase64();
}

bool decode(QByteArrayView text, QByteArray& output)
{
    output.resize(decodedSizeBound(text.size()));
    const qsizetype size = decode(text, output.data());
    output.resize(qMax<qsizetype>(size, 0));
    return size >= 0;
}

qsizetype decode(QByteArrayView text, char* output)
{
    qsizetype size = text.size();
    if (size % 4 == 0 && size > 0 && text[size - 1] == '=') {
        size -= text[size - 2] == '=' ? 2 : 1;
    }
    if (size % 4 == 1) {
        return -1;
    }
    char* out = output;
    quint32 bits = 0;
    int count = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const qint8 sextet = Sextets[static_cast<unsigned char>(text[i])];
        if (sextet < 0) {
            return -1;
        }
        bits = (bits << 6) | quint32(sextet);
        if (++count == 4) {
            *out++ = char(bits >> 16);
            *out++ = char(bits >> 8);
            *out++ = char(bits);
            bits = 0;
            count = 0;
        }
    }
    if (count == 3) {
        *out++ = char(bits >> 10);
        *out++ = char(bits >> 2);
    } else if (count == 2) {
        *out++ = char(bits >> 4);
    }
    return out - output;
}

} // namespace Base64
