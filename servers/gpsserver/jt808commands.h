#pragma once

#include "jt808frame.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct CommandPayload;

// A seat's command as a JT/T 808 terminal takes it: the platform message, and what the seat's
// command state reads once the terminal has confirmed it.
struct Jt808Command {
    quint16 messageId = 0;
    QByteArray body;
    QString scribe;
    QString done;
};

// The message for a terminal of that edition; none when the terminal cannot act on the code.
std::optional<Jt808Command> TranslateJt808Command(const CommandPayload& command, Jt808Edition edition);
