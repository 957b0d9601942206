/*
 * Lets the signed-in user change their password. The account name comes from TDM's LoginUser and
 * is shown read-only. On OK, the three password fields are passed as typed to ChangePassword,
 * together with the same TDM and Prompter. OK is wired only to confirm, so the dialog never closes
 * by itself on OK; only the quit button rejects.
 */
#include "passwordchangedialog.h"

#include "passwordchange.h"
#include "tdm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each of the three fields hides what is typed. The layout later gives the widget its parent.
QLineEdit* passwordEdit()
{
    auto* edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

PasswordChangeDialog::PasswordChangeDialog(TDM& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_prompter(prompter)
    , m_current(passwordEdit())
    , m_new(passwordEdit())
    , m_confirmation(passwordEdit())
{
    setWindowTitle(QStringLiteral("修改密码"));
    setObjectName(QStringLiteral("frmModifyPwd"));
    auto* account = new QLineEdit(m_dm.LoginUser);
    account->setReadOnly(true);
    // The field is disabled as well as read-only, so the account can be neither edited nor
    // focused.
    account->setEnabled(false);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确  定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("退  出"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // OK is connected to confirm instead of accept, so what ChangePassword decides never closes
    // the dialog.
    connect(ok, &QPushButton::clicked, this, &PasswordChangeDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账     号："), account);
    form->addRow(QStringLiteral("密     码："), m_current);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确认密码："), m_confirmation);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_current->setFocus();
}

void PasswordChangeDialog::confirm()
{
    // The texts are passed exactly as typed; this dialog does no checking of its own.
    ChangePassword(m_dm, m_prompter, m_current->text(), m_new->text(), m_confirmation->text());
}
