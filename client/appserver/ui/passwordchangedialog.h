#pragma once

#include <QDialog>

class Prompter;
class QLineEdit;
class TDM;

// "修改密码": the account, the current password and the new one typed twice. "确  定" leaves
// the dialog open; "退  出" closes it.
class PasswordChangeDialog final : public QDialog {
    Q_OBJECT

public:
    PasswordChangeDialog(TDM& dm, Prompter& prompter, QWidget* parent = nullptr);

    // "确  定".
    void confirm();

    QLineEdit* currentBox() const { return m_current; }
    QLineEdit* newBox() const { return m_new; }
    QLineEdit* confirmationBox() const { return m_confirmation; }

private:
    TDM& m_dm;
    Prompter& m_prompter;
    QLineEdit* m_current;
    QLineEdit* m_new;
    QLineEdit* m_confirmation;
};
