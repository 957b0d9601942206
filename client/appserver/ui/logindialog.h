#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class SignInFlow;

// The sign-in dialog "系统登录": remembered user names, the password, "设置", "登 录" (also
// Enter anywhere) and "退 出". The rules live in SignInFlow; the dialog only shows them.
class LoginDialog final : public QDialog {
    Q_OBJECT

public:
    LoginDialog(SignInFlow& flow, const QString& preUser, QWidget* parent = nullptr);

    // Opens the network settings.
    std::function<void()> onSettings;
    // The updater was started: the program ends.
    bool handedOver() const { return m_handedOver; }

    QComboBox* userBox() const { return m_user; }
    QLineEdit* passwordBox() const { return m_password; }
    QPushButton* loginButton() const { return m_login; }

    // Enter in any of the dialog's controls signs in, before the control can use the key.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void signIn();

    SignInFlow& m_flow;
    QComboBox* m_user;
    QLineEdit* m_password;
    QPushButton* m_login;
    bool m_handedOver = false;
};
