#pragma once

#include <QByteArray>

// Standard Base64 with "=" padding, no line breaks, as on the wire.
namespace Base64 {

QByteArray encode(QByteArrayView bytes);

constexpr qsizetype decodedSizeBound(qsizetype textSize)
{
    return textSize / 4 * 3 + 3;
}

// Decodes into output, which has room for decodedSizeBound bytes: the decoded size, or -1 for
// a character outside the alphabet or a malformed end. A missing final padding is accepted.
qsizetype decode(QByteArrayView text, char* output);
bool decode(QByteArrayView text, QByteArray& output);

} // namespace Base64
