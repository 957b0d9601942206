/*
 * Collects a user name and password and hands them to SignInFlow, which decides the result. The
 * remembered names arrive as comma text and fill an editable combo box. An event filter on every
 * child turns Return or Enter into a sign-in attempt. The outcome either ends the dialog, by
 * accept when signed in or by reject with handedOver set, or it moves the focus to the field the
 * flow names.
 */
#include "logindialog.h"

#include "brandpicture.h"
#include "commatext.h"
#include "signinflow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

LoginDialog::LoginDialog(SignInFlow& flow, const QString& preUser, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_flow(flow)
    , m_user(new QComboBox)
    , m_password(new QLineEdit)
    , m_login(new QPushButton(QStringLiteral("登 录")))
{
    setObjectName(QStringLiteral("frmU_Login"));
    setWindowTitle(QStringLiteral("系统登录"));
    m_user->setEditable(true);
    // With NoInsert, a typed name is used through currentText but is never added to the list.
    m_user->setInsertPolicy(QComboBox::NoInsert);
    m_user->lineEdit()->setPlaceholderText(QStringLiteral("请输入用户名"));
    m_user->addItems(SplitCommaText(preUser));
    // The first remembered name is shown. With none, the focus timer below starts in the user
    // field.
    if (m_user->count() > 0) {
        m_user->setCurrentIndex(0);
    }
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("请输入密码"));

    auto* settings = new QPushButton(QStringLiteral("设置"));
    auto* quit = new QPushButton(QStringLiteral("退 出"));
    // Only the login button is default. The others drop auto-default so that pressing Enter never
    // clicks them.
    m_login->setDefault(true);
    settings->setAutoDefault(false);
    quit->setAutoDefault(false);
    connect(m_login, &QPushButton::clicked, this, &LoginDialog::signIn);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(settings, &QPushButton::clicked, this, [this] {
        if (onSettings) {
            onSettings();
        }
    });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("用户名"), m_user);
    fields->addRow(QStringLiteral("密码"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(settings);
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(quit);
    auto* picture = new QLabel;
    picture->setPixmap(BrandPicture(QSize(360, 90)));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
    // Only the children that exist at this point get the filter, so a control added later would
    // not sign in on Enter.
    for (QWidget* control : findChildren<QWidget*>()) {
        control->installEventFilter(this);
    }

    // The first focus goes where typing starts: the password when a name is remembered.
    QTimer::singleShot(100, this, [this] {
        // selectAll makes the first keystroke replace any text that is already in the target
        // field.
        QLineEdit* target = m_user->count() > 0 ? m_password : m_user->lineEdit();
        target->setFocus();
        target->selectAll();
    });
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both Return and keypad Enter are handled. Returning true consumes the key before the
        // focused control or the dialog's default button can act on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            signIn();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::signIn()
{
    // The flow receives the combo box's current text, so a typed name that is not in the list is
    // used as well.
    const SignInFlow::Outcome outcome = m_flow.SignIn(m_user->currentText(), m_password->text());
    // The hand-over is checked first. The dialog rejects, and the caller reads handedOver() to
    // tell this case apart from the quit button.
    if (outcome.handedOver) {
        m_handedOver = true;
        reject();
        return;
    }
    if (outcome.signedIn) {
        accept();
        return;
    }
    // A failed sign-in keeps the dialog open. Any focus value other than these two leaves the
    // focus where it already is.
    if (outcome.focus == SignInFlow::Focus::UserName) {
        m_user->setFocus();
    } else if (outcome.focus == SignInFlow::Focus::Password) {
        m_password->setFocus();
        m_password->selectAll();
    }
}
