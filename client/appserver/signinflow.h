#pragma once

#include <QString>

#include <functional>
#include <optional>

class Prompter;
class TDM;
class UpdaterHandOver;

// PreUser with the name as typed at its front: found again ignoring letter case, never twice;
// items holding a blank, a comma or a quote are written in quotes.
QString RememberUser(const QString& preUser, const QString& typedName);

// "[代理管理员]", "[监控管理员]", "[监控操作员]"; empty for any other type.
QString UserTypeCaption(int userType);

// What the sign-in dialog does on "登 录", apart from its controls: the version check with the
// offer to update, the checks of the name and password, remembering the name, and what a
// successful sign-in hands to the main window.
class SignInFlow {
public:
    enum class Focus { None, UserName, Password };

    struct Outcome {
        bool signedIn = false;
        // The updater was started: the program ends now.
        bool handedOver = false;
        Focus focus = Focus::None;
    };

    SignInFlow(TDM& dm, Prompter& prompter, UpdaterHandOver& handOver, QString configPath);

    Outcome SignIn(const QString& typedUser, const QString& typedPassword);

    // V1 "-" V2 "-" V3, set by every attempt.
    QString versionText;
    // Set by a successful sign-in.
    QString userCaption;
    QString userHint;
    QString terminalSetPassword;

private:
    TDM& m_dm;
    Prompter& m_prompter;
    UpdaterHandOver& m_handOver;
    QString m_configPath;
};
