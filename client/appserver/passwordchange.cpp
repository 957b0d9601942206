/*
 * Checks a password change locally, then asks the data module to make it, telling the user each
 * outcome through the prompter.
 */
#include "passwordchange.h"

#include "commatext.h"
#include "prompter.h"
#include "tdm.h"
#include "textutil.h"

bool ChangePassword(TDM& dm, Prompter& prompter, const QString& currentPassword, const QString& newPassword,
                    const QString& confirmation)
{
    const QString caption = QStringLiteral("提示");
    // Both are trimmed before comparing, yet the server receives newPassword untrimmed.
    if (TrimText(newPassword) != TrimText(confirmation)) {
        prompter.messageBox(QStringLiteral("两次输入的密码有误！"), caption, PromptIcon::Error, PromptButtons::Ok);
        return false;
    }
    // The GPS server's log-on carries the password as one field of a comma line.
    if (!IsPlainCommaField(TrimText(newPassword))) {
        prompter.messageBox(QStringLiteral("新密码不能含有空格、逗号或控制字符，也不能以引号开头！"), caption, PromptIcon::Error,
                            PromptButtons::Ok);
        return false;
    }
    switch (dm.ModifyPassword(currentPassword, newPassword)) {
    case TDM::PasswordChange::WrongPassword:
        prompter.messageBox(QStringLiteral("用户名或者密码不正确！ "), caption, PromptIcon::Information, PromptButtons::Ok);
        return false;
    case TDM::PasswordChange::Changed:
        prompter.messageBox(QStringLiteral("密码修改成功！ "), caption, PromptIcon::Information, PromptButtons::Ok);
        return true;
    case TDM::PasswordChange::Failed:
        break;
    }
    // Reached for Failed and for any value outside the listed cases.
    return false;
}
