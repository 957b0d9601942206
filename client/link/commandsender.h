#pragma once

#include <QString>

class LinkSender;
class Prompter;
class Registries;

// The command sender of the main window, reduced to what the alarm actions need: one payload to
// one vehicle's terminal.
class CommandSender {
public:
    static inline const QString DisconnectedText = QStringLiteral("与服务器的连接已经断开，请稍后再试！");

    CommandSender(Registries& registries, LinkSender& link, Prompter& prompter);

    // Sends the payload to the terminal of the vehicle as a terminal command; a vehicle that is not
    // in the registry is skipped. A closed link is reported in a message box, a sent command puts
    // the vehicle into live monitoring.
    void SendCMD(int vehicleId, const QString& payload);

private:
    Registries& m_registries;
    LinkSender& m_link;
    Prompter& m_prompter;
};
