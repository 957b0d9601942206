/*
 * A fixed-size dialog with one plain-text box for the owner's message, plus save and cancel
 * buttons. Ask builds a fresh dialog on each call, runs it modally and returns the text only when
 * it was accepted.
 */
#include "ownermessagedialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

Tcar_msg_dialog_frm::Tcar_msg_dialog_frm(QWidget* parent)
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint)
    , m_text(new QTextEdit)
{
    setObjectName(QStringLiteral("car_msg_dialog_frm"));
    setWindowTitle(QStringLiteral("留言说明"));
    m_text->setObjectName(QStringLiteral("sms_textt"));
    // Plain text only, so pasted formatting is dropped and toPlainText returns just the
    // characters.
    m_text->setAcceptRichText(false);
    // Tab moves focus on to the buttons instead of inserting a tab character into the message.
    m_text->setTabChangesFocus(true);
    m_text->setPlaceholderText(CommaHint);
    m_text->setToolTip(CommaHint);
    auto* group = new QGroupBox(QStringLiteral("留言内容"));
    auto* inside = new QVBoxLayout(group);
    inside->addWidget(m_text);
    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    save->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    resize(420, 260);
}

std::optional<QString> Tcar_msg_dialog_frm::Ask(QWidget* parent)
{
    // A local dialog, so nothing typed carries over to the next call.
    Tcar_msg_dialog_frm dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Returned untrimmed; an empty text accepted gives an empty string, which is distinct from the
    // no-value result of cancelling.
    return dialog.m_text->toPlainText();
}
