/*
 * Sends terminal commands over the link to vehicles looked up in the registry, and marks a vehicle
 * monitored once its send succeeds. A send returning -1 shows the disconnected message box. Any
 * std::exception is caught and written to the run log with the method's name.
 */
#include "commandsender.h"

#include "linksender.h"
#include "prompter.h"
#include "registries.h"
#include "runlog.h"

#include <exception>

CommandSender::CommandSender(Registries& registries, LinkSender& link, Prompter& prompter)
    : m_registries(registries)
    , m_link(link)
    , m_prompter(prompter)
{
}

void CommandSender::SendCMD(int vehicleId, const QString& payload)
{
    try {
        TCarInfo* car = m_registries.FindCarById(vehicleId);
        if (car == nullptr) {
            return;
        }
        if (m_link.SendData(LinkKinds::TerminalCommand, car->terminalNumber, payload) == -1) {
            reportDisconnected();
            return;
        }
        // Only reached after a send the link accepted.
        car->monitoringState = MonitoringState::Monitored;
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("SendCMD:") + QString::fromLocal8Bit(error.what()));
    }
}

void CommandSender::CallOne(const QList<int>& vehicleIds)
{
    try {
        for (const int vehicleId : vehicleIds) {
            TCarInfo* car = m_registries.FindCarById(vehicleId);
            if (car == nullptr) {
                // Returns rather than continues, so vehicles after a missing one are not called.
                return;
            }
            if (m_link.SendData(LinkKinds::TerminalCommand, car->terminalNumber, QStringLiteral("0,0")) == -1) {
                reportDisconnected();
                // The message box shows once, since the loop ends here.
                return;
            }
            car->monitoringState = MonitoringState::Monitored;
        }
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("CallOne:") + QString::fromLocal8Bit(error.what()));
    }
}

void CommandSender::reportDisconnected()
{
    m_prompter.messageBox(DisconnectedText, QStringLiteral("提示"), PromptIcon::Error, PromptButtons::Ok);
}
