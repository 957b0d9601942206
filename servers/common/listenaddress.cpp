/*
 * Splits at the last colon into host address and port, so IPv6 addresses keep their inner colons.
 */
#include "listenaddress.h"

std::optional<ListenAddress> ParseListenAddress(const QString& text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    bool portOk = false;
    const uint port = text.mid(colon + 1).toUInt(&portOk);
    const QHostAddress address(text.left(colon));
    if (colon < 0 || !portOk || port > 65535 || address.isNull()) {
        return std::nullopt;
    }
    return ListenAddress{address, quint16(port)};
}
