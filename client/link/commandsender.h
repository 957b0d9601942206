#pragma once

#include <QList>
#include <QString>

class LinkSender;
class Prompter;
class Registries;

// The command sender of the main window: roll calls and payloads to vehicles' terminals.
class CommandSender {
public:
    static inline const QString DisconnectedText = QStringLiteral("与服务器的连接已经断开，请稍后再试！");

    CommandSender(Registries& registries, LinkSender& link, Prompter& prompter);

    // Sends the payload to the terminal of the vehicle as a terminal command; a vehicle that is not
    // in the registry is skipped. A closed link is reported in a message box, a sent command puts
    // the vehicle into live monitoring.
    void SendCMD(int vehicleId, const QString& payload);
    // Calls each vehicle in turn; a vehicle missing from the registry or a closed link (reported
    // once) ends the calls.
    void CallOne(const QList<int>& vehicleIds);

private:
    void reportDisconnected();

    Registries& m_registries;
    LinkSender& m_link;
    Prompter& m_prompter;
};
