/*
 * Keeps the report-interval limit's on/off state and the terminal-setting password that signedIn
 * stores. Clicking the button turns the limit on with no check, or asks for the password to turn
 * it off.
 */
#include "intervallock.h"

#include "prompter.h"
#include "textutil.h"

IntervalLock::IntervalLock(Prompter& prompter, std::function<std::optional<QString>()> askPassword)
    : m_prompter(prompter)
    , m_askPassword(std::move(askPassword))
{
}

void IntervalLock::signedIn(const QString& terminalSetPassword)
{
    m_on = true;
    m_password = terminalSetPassword;
}

void IntervalLock::dxbar_dmjg_limitebtClick()
{
    // Turning the limit on needs no password.
    if (!m_on) {
        m_on = true;
        return;
    }
    const std::optional<QString> typed = m_askPassword();
    // A cancelled dialog keeps the limit on and shows no message.
    if (!typed) {
        return;
    }
    // Without a password on the server nothing opens the lock, not even an empty input.
    if (!TrimText(m_password).isEmpty() && TrimText(*typed) == TrimText(m_password)) {
        m_on = false;
        return;
    }
    // Any mismatch, including a server password that is blank after trimming, keeps the limit on.
    m_prompter.messageBox(QStringLiteral("抱歉，密码录入错误,解锁失败!"), QStringLiteral("提示！"), PromptIcon::Question, PromptButtons::Ok);
}
