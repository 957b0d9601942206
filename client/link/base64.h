#pragma once

#include <QByteArray>

// Standard Base64 with "=" padding, no line breaks, as on the wire.
namespace Base64 {

QByteArray encode(QByteArrayView bytes);
// False for a character outside the alphabet or a malformed end; a missing final padding is
// accepted. The output is replaced, not appended to.
bool decode(QByteArrayView text, QByteArray& output);

} // namespace Base64
