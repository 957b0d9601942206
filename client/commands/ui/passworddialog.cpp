/*
 * A modal dialog with a single masked password field and confirm and cancel buttons. Ask creates a
 * new one per call, runs exec and gives the entered text on "确定", or no value on cancel or close.
 */
#include "passworddialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tdmjg_limite_dialog_frm::Tdmjg_limite_dialog_frm(QWidget* parent)
    : QDialog(parent)
    , m_password(new QLineEdit)
{
    setObjectName(QStringLiteral("Tdmjg_limite_dialog_frm"));
    setWindowTitle(QStringLiteral("解除回传间隔限制"));
    m_password->setObjectName(QStringLiteral("pwt"));
    // Password echo keeps the characters off screen while text() still returns them unmasked.
    m_password->setEchoMode(QLineEdit::Password);
    // "*" whatever bullet the style would draw.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("密码：")));
    row->addWidget(m_password);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    // Being the default button, it accepts the dialog when Enter is pressed in the password field.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

std::optional<QString> Tdmjg_limite_dialog_frm::Ask(QWidget* parent)
{
    // Each call starts with an empty field, so no password is kept between calls.
    Tdmjg_limite_dialog_frm dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Returned untrimmed; an empty field accepted yields an empty string rather than no value.
    return dialog.m_password->text();
}
