/*
 * Turns a clicked menu entry into sending work. The code is parsed from the entry's name and the
 * menus' current selection supplies the vehicles. The entry's kind then decides between a roll
 * call, a fixed payload sent to each vehicle, or opening a parameter dialog. Vehicles chosen from
 * the full vehicle list are first handed to the live-table callback given at construction.
 */
#include "commanddispatch.h"

#include "commandmenus.h"
#include "commandsender.h"
#include "registries.h"
#include "runlog.h"
#include "textutil.h"

#include <exception>

CommandDispatch::CommandDispatch(const CommandMenus& menus, const Registries& registries, CommandSender& sender,
                                 CommandDialogs& dialogs, std::function<void(TCarInfo&)> addToLiveTable)
    : m_menus(menus)
    , m_registries(registries)
    , m_sender(sender)
    , m_dialogs(dialogs)
    , m_addToLiveTable(std::move(addToLiveTable))
{
}

void CommandDispatch::dxBarButton_CMD00Click(const QString& entryName)
{
    // A name without a parsable code is ignored silently.
    if (const std::optional<int> code = CodeOfEntryName(TrimText(entryName))) {
        ClickCode(*code);
    }
}

void CommandDispatch::ClickCode(int code)
{
    const std::optional<CommandSelection>& selection = m_menus.selection();
    // Without a selection nothing happens at all, not even the live-table additions.
    if (!selection) {
        return;
    }
    if (selection->fromVehicleList) {
        for (const int vehicleId : selection->vehicleIds) {
            if (TCarInfo* car = m_registries.FindCarById(vehicleId)) {
                m_addToLiveTable(*car);
            }
        }
    }
    DispatchCommand(code, selection->vehicleIds);
}

void CommandDispatch::DispatchCommand(int code, const QList<int>& vehicleIds)
{
    try {
        const CommandEntry* entry = FindCommandEntry(code);
        if (entry == nullptr) {
            return;
        }
        switch (entry->kind) {
        case CommandKind::None: return;
        case CommandKind::RollCall: m_sender.CallOne(vehicleIds); return;
        case CommandKind::Fixed:
            for (const int vehicleId : vehicleIds) {
                // Fixed commands carry no parameters: code 6 sends "6,0" to every selected
                // vehicle.
                m_sender.SendCMD(vehicleId, QStringLiteral("%1,0").arg(code));
            }
            return;
        case CommandKind::Family1:
        case CommandKind::Family8:
        case CommandKind::Family8Modeless:
        case CommandKind::Jt808: m_dialogs.open(code, entry->kind, vehicleIds, m_menus.entry(code).caption); return;
        }
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("CMDEx:") + QString::fromLocal8Bit(error.what()));
    }
}
