#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

struct ListenAddress {
    QHostAddress address;
    quint16 port = 0;
};

// "ADDRESS:PORT" as the servers' --listen option takes it; nullopt for anything else.
std::optional<ListenAddress> ParseListenAddress(const QString& text);
