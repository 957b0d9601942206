/*
 * Runs one sign-in attempt on top of the data module. It first offers an update, then builds the
 * version text and checks the name and password through TDM::CheckLogin. On success it puts the
 * name at the front of the remembered list and loads the texts the main window shows. Each refusal
 * is shown through the prompter and returns the field that should take focus. An exception raised
 * inside the checks is shown as a plain message and gives an empty Outcome.
 */
#include "signinflow.h"

#include "commatext.h"
#include "inifile.h"
#include "prompter.h"
#include "tdm.h"
#include "textutil.h"
#include "updaterhandover.h"

#include <stdexcept>

QString RememberUser(const QString& preUser, const QString& typedName)
{
    QStringList names = SplitCommaText(preUser);
    // Every case-insensitive match is removed before the name is put in front, so the name appears
    // once, at the front, spelled as it was typed this time.
    names.removeIf([&](const QString& name) { return name.compare(typedName, Qt::CaseInsensitive) == 0; });
    names.prepend(typedName);
    QStringList fields;
    for (const QString& name : std::as_const(names)) {
        fields << CommaField(name);
    }
    return fields.join(u',');
}

QString UserTypeCaption(int userType)
{
    switch (userType) {
    case 0:
        return QStringLiteral("[代理管理员]");
    case 1:
        return QStringLiteral("[监控管理员]");
    case 2:
        return QStringLiteral("[监控操作员]");
    default:
        return {};
    }
}

SignInFlow::SignInFlow(TDM& dm, Prompter& prompter, UpdaterHandOver& handOver, QString configPath)
    : m_dm(dm)
    , m_prompter(prompter)
    , m_handOver(handOver)
    , m_configPath(std::move(configPath))
{
}

SignInFlow::Outcome SignInFlow::SignIn(const QString& typedUser, const QString& typedPassword)
{
    // A Yes hands over to the updater and skips the sign-in; the result of Run tells the caller
    // whether the program is ending.
    if (m_dm.GetNewVersion()
        && m_prompter.messageBox(QStringLiteral("尊敬的客户: 你好！系统有较新版本,是否进行自动更新升级? "), QStringLiteral("提示:"),
                                 PromptIcon::Question, PromptButtons::YesNo)
            == PromptAnswer::Yes) {
        return Outcome{false, m_handOver.Run(), Focus::None};
    }
    const IniFile config(m_configPath);
    versionText = QStringList{config.readString(u"SYS_Version", u"V1", {}), config.readString(u"SYS_Version", u"V2", {}),
                              config.readString(u"SYS_Version", u"V3", {})}
                      .join(u'-');
    try {
        const QString user = TrimText(typedUser);
        if (user.isEmpty()) {
            m_prompter.error(QStringLiteral("用户名不能为空，请输入用户名！"));
            return Outcome{false, false, Focus::UserName};
        }
        // Only 1 signs in. A result of -2 sends focus back to the name; -1, 0 or any other value
        // sends it to the password.
        switch (m_dm.CheckLogin(user, TrimText(typedPassword))) {
        case 1:
            break;
        case -2:
            m_prompter.error(QStringLiteral("用户名被禁用！"));
            return Outcome{false, false, Focus::UserName};
        default:
            m_prompter.error(QStringLiteral("用户名或者密码错误！"));
            return Outcome{false, false, Focus::Password};
        }
        IniFile writable(m_configPath);
        // The remembered list is read from the file here, after the check succeeds, rather than
        // taken from the read-only copy opened above.
        const QString remembered = RememberUser(writable.readString(u"SYS_LoginInfo", u"PreUser", {}), typedUser);
        if (!writable.writeString(u"SYS_LoginInfo", u"PreUser", TrimText(remembered))) {
            throw std::runtime_error(QStringLiteral("无法写入 %1").arg(m_configPath).toStdString());
        }
        userCaption = QStringLiteral("用户: ") + m_dm.LoginUser + QStringLiteral("  ");
        userHint = UserTypeCaption(m_dm.UserType);
        m_dm.GetTerminalSetPassword(terminalSetPassword);
        return Outcome{true, false, Focus::None};
    } catch (const std::exception& error) {
        m_prompter.messageBox(QString::fromLocal8Bit(error.what()), QString(), PromptIcon::None, PromptButtons::Ok);
        return Outcome{};
    }
}
