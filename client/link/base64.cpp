/*
 * Decodes Base64 with precomputed tables. Each character of a full group of four is looked up in
 * the table for its place, which gives its six bits already shifted, so a group becomes one OR of
 * four lookups. Encoding is left to QByteArray.
 */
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

// The sextet of each character already in its place among the 24 bits of a group of four, one
// table per place; a character outside the alphabet sets a bit above them.
constexpr quint32 Outside = 1u << 24;

constexpr std::array<std::array<quint32, 256>, 4> placedTables()
{
    std::array<std::array<quint32, 256>, 4> tables{};
    for (int place = 0; place < 4; ++place) {
        for (int c = 0; c < 256; ++c) {
            // Valid sextets fill at most bits 0 to 23, so Outside stays detectable after the OR.
            tables[place][c] = Sextets[c] < 0 ? Outside : quint32(Sextets[c]) << (18 - 6 * place);
        }
    }
    return tables;
}

constexpr std::array<std::array<quint32, 256>, 4> Placed = placedTables();

} // namespace

QByteArray encode(QByteArrayView bytes)
{
    return bytes.toByteArray().toBase64();
}

bool decode(QByteArrayView text, QByteArray& output)
{
    // Sized to the bound first, then cut to the real size, or to empty on failure.
    output.resize(decodedSizeBound(text.size()));
    const qsizetype size = decode(text, output.data());
    output.resize(qMax<qsizetype>(size, 0));
    return size >= 0;
}

// Four characters at a time, each looked up already in its place.
qsizetype decode(QByteArrayView text, char* output)
{
    qsizetype size = text.size();
    // Padding only counts in a multiple of four: 8 characters ending in "==" decode as 6, which is
    // one whole group and a two-character tail.
    if (size % 4 == 0 && size > 0 && text[size - 1] == '=') {
        size -= text[size - 2] == '=' ? 2 : 1;
    }
    // One leftover character holds only six bits, not a byte.
    if (size % 4 == 1) {
        return -1;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* out = output;
    const qsizetype whole = size / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4) {
        const quint32 bits = Placed[0][in[i]] | Placed[1][in[i + 1]] | Placed[2][in[i + 2]] | Placed[3][in[i + 3]];
        if (bits >= Outside) {
            return -1;
        }
        out[0] = char(bits >> 16);
        out[1] = char(bits >> 8);
        out[2] = char(bits);
        out += 3;
    }
    quint32 bits = 0;
    for (qsizetype i = whole; i < size; ++i) {
        const qint8 sextet = Sextets[in[i]];
        if (sextet < 0) {
            return -1;
        }
        bits = (bits << 6) | quint32(sextet);
    }
    // Three characters give 18 bits: the top 16 are two bytes and the low 2 are padding bits. Two
    // characters give 12 bits: the top 8 are one byte.
    if (size - whole == 3) {
        *out++ = char(bits >> 10);
        *out++ = char(bits >> 2);
    } else if (size - whole == 2) {
        *out++ = char(bits >> 4);
    }
    return out - output;
}

} // namespace Base64
