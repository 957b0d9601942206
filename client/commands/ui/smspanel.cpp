/*
 * Builds the foldable panel for requests on the shown vehicle: phone and SMS centre combo boxes,
 * the text and signature fields, and buttons that run the position, privacy and owner-message
 * requests or send the SMS. The send button gathers the four fields into an SmsRequest at click
 * time, so the request sees what is currently typed. reset puts the panel back in its start state,
 * and the title tool button shows or hides the body.
 */
#include "smspanel.h"

#include "ownermessagedialog.h"
#include "vehiclerequests.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Editable, but typed text is never added to the list: NoInsert keeps the list to what reset fills
// in.
QComboBox* editableList(const QString& name)
{
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    return list;
}

} // namespace

SmsPanel::SmsPanel(VehicleRequests& requests, QWidget* parent)
    : QWidget(parent)
    , m_fold(new QToolButton)
    , m_body(new QWidget)
    , m_phone(editableList(QStringLiteral("phonenumt")))
    , m_centre(editableList(QStringLiteral("SMS_centert")))
    , m_text(new QTextEdit)
    , m_signature(new QLineEdit)
    , m_send(new QPushButton(QStringLiteral("发送")))
{
    setObjectName(QStringLiteral("SmsPanel"));
    m_fold->setText(QStringLiteral("短信与请求"));
    m_fold->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fold->setArrowType(Qt::DownArrow);
    m_fold->setCheckable(true);
    // Starts open, matching the down arrow; unchecking hides the body and turns the arrow to the
    // right.
    m_fold->setChecked(true);
    m_fold->setAutoRaise(true);
    connect(m_fold, &QToolButton::toggled, this, [this](bool open) {
        m_body->setVisible(open);
        m_fold->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });

    m_text->setObjectName(QStringLiteral("sms_textt"));
    m_text->setAcceptRichText(false);
    m_text->setPlaceholderText(Tcar_msg_dialog_frm::CommaHint);
    m_text->setToolTip(Tcar_msg_dialog_frm::CommaHint);
    // A fixed height keeps the text box from growing with the panel.
    m_text->setFixedHeight(64);
    m_signature->setObjectName(QStringLiteral("sms_signt"));
    auto* content = new QGroupBox(QStringLiteral("短信内容："));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(m_text);
    contentLayout->addWidget(m_signature);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("手机号码："), m_phone);
    fields->addRow(QStringLiteral("短信中心："), m_centre);

    struct Button {
        const char16_t* caption;
        const char16_t* name;
        void (VehicleRequests::*request)();
    };
    // Each entry holds a caption, an object name and a request member, so all three request
    // buttons are made by one loop.
    static const Button Buttons[] = {{u"位置", u"wzbt", &VehicleRequests::wzbtClick},
                                     {u"隐私", u"ysbt", &VehicleRequests::ysbtClick},
                                     {u"留言", u"lybt", &VehicleRequests::lybtClick}};
    auto* buttons = new QHBoxLayout;
    for (const Button& button : Buttons) {
        auto* pushButton = new QPushButton(QString::fromUtf16(button.caption));
        pushButton->setObjectName(QString::fromUtf16(button.name));
        // The member pointer is called on requests, which is captured by reference, so the
        // requests object must outlive the panel.
        connect(pushButton, &QPushButton::clicked, this, [&requests, request = button.request] { (requests.*request)(); });
        buttons->addWidget(pushButton);
    }
    m_send->setObjectName(QStringLiteral("sms_sendbt"));
    connect(m_send, &QPushButton::clicked, this, [this, &requests] {
        // The fields are listed in SmsRequest's order: centre, phone, text, signature.
        requests.sms_sendbtClick({m_centre->currentText(), m_phone->currentText(), m_text->toPlainText(), m_signature->text()});
    });
    buttons->addWidget(m_send);

    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(fields);
    bodyLayout->addWidget(content);
    bodyLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fold);
    layout->addWidget(m_body);
    // Starts with no SMS centres until reset is called with the configured list.
    reset(QString());
}

void SmsPanel::reset(const QString& smsCentres)
{
    m_phone->clear();
    m_centre->clear();
    // Empty pieces are skipped and each piece is trimmed: "111,,222 " gives the two items "111"
    // and "222".
    for (const QString& centre : smsCentres.split(u',', Qt::SkipEmptyParts)) {
        m_centre->addItem(centre.trimmed());
    }
    // Chooses the first centre, or none when the list is empty.
    m_centre->setCurrentIndex(m_centre->count() > 0 ? 0 : -1);
    m_text->clear();
    // Any edited signature goes back to the default on each reset.
    m_signature->setText(VehicleRequests::DefaultSignature);
}

void SmsPanel::setText(const QString& text)
{
    m_text->setPlainText(text);
}

void SmsPanel::setSendEnabled(bool enabled)
{
    m_send->setEnabled(enabled);
}
