#pragma once

#include <QList>
#include <QString>

#include <optional>

// How a command code gets its payload.
enum class CommandKind { None, RollCall, Fixed, Family1, Family8, Family8Modeless, Jt808 };

// One entry of the command menus: its code, design caption, kind and the group sub-menus
// (1 to 5) it sits in.
struct CommandEntry {
    int code;
    QString caption;
    CommandKind kind;
    QList<int> groups;
};

// The command groups are numbered from 1.
inline constexpr int CommandGroupCount = 5;

// Every command entry of the menus, in code order.
const QList<CommandEntry>& CommandEntries();
const CommandEntry* FindCommandEntry(int code);

// "dxBarButton_CMD" and the code, two digits below 100.
QString CommandEntryName(int code);
// The integer after the first "CMD" of an entry's name; nothing for a name without "CMD" or
// without a number after it.
std::optional<int> CodeOfEntryName(const QString& name);

// "远程呼叫指令" ... "专题应用指令" for groups 1 to 5.
QString CommandGroupCaption(int group);
QString CommandGroupName(int group);

// The live table's quick commands: always shown, whatever the rights.
struct QuickCommand {
    QString caption;
    int code;
};
const QList<QuickCommand>& QuickCommands();
