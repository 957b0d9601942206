#pragma once

#include "commandcodes.h"

#include <QList>
#include <QString>

#include <functional>

class CommandMenus;
class CommandSender;
class Registries;
struct TCarInfo;

// Shows the parameter dialog of a command: the window's dialogs, or a recorder in tests.
class CommandDialogs {
public:
    virtual ~CommandDialogs() = default;
    // Returns once a modal dialog has closed; a modeless one stays open with its own copy of
    // the vehicles. menuCaption: the caption of the entry that opened it.
    virtual void open(int code, CommandKind kind, const QList<int>& vehicleIds, const QString& menuCaption) = 0;
};

// Routes a command code to the way its payload is obtained: a roll call, a fixed payload or a
// parameter dialog.
class CommandDispatch {
public:
    CommandDispatch(const CommandMenus& menus, const Registries& registries, CommandSender& sender, CommandDialogs& dialogs,
                    std::function<void(TCarInfo&)> addToLiveTable);

    // A command entry clicked: the code from its name, for the menus' selection; vehicles
    // chosen in the full list are watched live first.
    void dxBarButton_CMD00Click(const QString& entryName);
    // The same for a code, once the selection is built.
    void ClickCode(int code);
    void DispatchCommand(int code, const QList<int>& vehicleIds);

private:
    const CommandMenus& m_menus;
    const Registries& m_registries;
    CommandSender& m_sender;
    CommandDialogs& m_dialogs;
    std::function<void(TCarInfo&)> m_addToLiveTable;
};
