#pragma once

#include <QString>

class Prompter;
class TDM;

// "确  定" of the password change dialog: the new password typed twice alike, the current one
// confirmed by the server, the change made, each outcome told the user; a failed operation ends
// without a word. True when the password was changed.
bool ChangePassword(TDM& dm, Prompter& prompter, const QString& currentPassword, const QString& newPassword,
                    const QString& confirmation);
