#pragma once

#include <QString>

// The history query program's messages to the client's window: a line each,
// "<message> <sequence> <value>", on the window's local socket.
namespace HistoryChannel {

inline constexpr int ProgressMessage = 1124;
inline constexpr int StatusMessage = 2024;

// The local socket of the window the command line names by its number.
inline QString SocketName(const QString& window)
{
    return QStringLiteral("monitor_client-msg-") + window;
}

} // namespace HistoryChannel
