/*
 * Checks CommandDialog, the widget view of a CommandForm, and CommandDialogHost, which opens those
 * dialogs for the selected vehicles. CommandDialogTest builds a form from the definition found by
 * family and code. It wraps that form in a dialog whose confirmation callback appends either the
 * refusal message or the payload to confirmed, and accepts only when there is no refusal. Tests
 * find widgets by input key, drive them as a user would, then read the form's payload, the widget
 * state and the confirmed list. CommandDialogHostTest gives the host a parent window and a
 * callback that records the payload and vehicle count; a zero-delay timer confirms each modal
 * dialog while open waits on it.
 */
#include "commandcodes.h"
#include "commanddialog.h"
#include "commanddialoghost.h"
#include "commandfixture.h"
#include "passworddialog.h"
#include "pumpuntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class CommandDialogTest : public ::testing::Test, public CommandFixture {
protected:
    // Each call makes a fresh form on the shared test clock, so forms for one code start from
    // identical opening values and can be compared field by field.
    std::unique_ptr<CommandForm> form(CommandFamily family, int code, const QString& title = u"菜单"_qs)
    {
        return std::make_unique<CommandForm>(*FindCommandForm(family, code), title, clock);
    }
    // A dialog whose confirmation records the payload and answers as the form's checks do.
    std::unique_ptr<CommandDialog> dialog(CommandFamily family, int code)
    {
        // The callback sees the dialog's own form, and returning false is what keeps a refused
        // dialog open, as ARefusedConfirmationKeepsTheDialogOpen checks.
        return std::make_unique<CommandDialog>(form(family, code), [this](const CommandForm& shown) {
            // Storing the refusal text in place of the payload lets one list record both outcomes
            // in the order they happened.
            confirmed.append(shown.refusal().value_or(shown.payload()));
            return !shown.refusal();
        });
    }
    template <typename Widget>
    static Widget* input(const CommandDialog& shown, const QString& key)
    {
        // A missing key and a widget of another type both give null here. EXPECT is used rather
        // than ASSERT because gtest's ASSERT macros only work in functions returning void.
        auto* widget = qobject_cast<Widget*>(shown.input(key));
        EXPECT_NE(widget, nullptr) << key.toStdString();
        return widget;
    }
    // The OK button is found by its object name, and click takes the same path as a user's click,
    // confirmation callback included.
    static void clickOk(const CommandDialog& shown) { shown.findChild<QPushButton*>(u"btnOk"_qs)->click(); }

    QStringList confirmed;
};

// Showing a form changes nothing in it: every dialog sends what its form sends as opened.
TEST_F(CommandDialogTest, EveryFormIsShownAsItOpens)
{
    // Walks every definition of all three families, so a new form is covered without adding a
    // case.
    for (const QList<CommandFormDefinition>& forms : {Family1Forms(), Family8Forms(), Jt808Forms()}) {
        for (const CommandFormDefinition& definition : forms) {
            const std::unique_ptr<CommandForm> fresh = form(definition.family, definition.code);
            const std::unique_ptr<CommandDialog> shown = dialog(definition.family, definition.code);
            // Equal payloads show that building the widgets writes nothing back into the form.
            EXPECT_EQ(shown->form().payload(), fresh->payload()) << definition.code;
            EXPECT_EQ(shown->objectName(), CommandDialogName(definition.family));
            // The group widget's object name is built from the command code, e.g. code 8 gives
            // cgbCMD8.
            EXPECT_NE(shown->findChild<QWidget*>(QStringLiteral("cgbCMD%1").arg(definition.code)), nullptr);
            for (const CommandInput& one : definition.inputs) {
                ASSERT_NE(shown->input(one.key), nullptr) << definition.code << ' ' << one.key.toStdString();
                // Each widget must start with the enabled state that the form's rule gives for its
                // key.
                EXPECT_EQ(shown->input(one.key)->isEnabled(), fresh->enabled(one.key)) << definition.code << ' ' << one.key.toStdString();
            }
        }
    }
}

TEST_F(CommandDialogTest, EditsReachTheFormAndItsRulesReachTheWidgets)
{
    const std::unique_ptr<CommandDialog> speed = dialog(CommandFamily::Family8, 8);
    EXPECT_EQ(speed->focusWidget(), speed->input(u"upper"_qs)) << "typing goes to the first input";
    // Traced: upper 100 goes out as 54. Ticking noLower disables the lower box and sends 0 in its
    // place. Index 2 of the condition list is sent as 2, and the last field stays at its opening
    // 10.
    input<QSpinBox>(*speed, u"upper"_qs)->setValue(100);
    input<QCheckBox>(*speed, u"noLower"_qs)->click();
    EXPECT_FALSE(speed->input(u"lower"_qs)->isEnabled());
    input<QComboBox>(*speed, u"condition"_qs)->setCurrentIndex(2);
    clickOk(*speed);
    EXPECT_EQ(confirmed, QStringList{u"8,54,0,2,10"_qs});
    EXPECT_EQ(speed->result(), QDialog::Accepted);

    const std::unique_ptr<CommandDialog> camera = dialog(CommandFamily::Family8, 60);
    // The value is set to 200 before the type changes, so the checks below show the new type's
    // maximum of 127 also pulling the current value down; QSpinBox clamps its value when the
    // maximum drops.
    input<QSpinBox>(*camera, u"value"_qs)->setValue(200);
    input<QComboBox>(*camera, u"type"_qs)->setCurrentIndex(3);
    EXPECT_EQ(input<QSpinBox>(*camera, u"value"_qs)->maximum(), 127);
    EXPECT_EQ(input<QSpinBox>(*camera, u"value"_qs)->value(), 127);

    const std::unique_ptr<CommandDialog> distance = dialog(CommandFamily::Family1, 81);
    input<QLineEdit>(*distance, u"count"_qs)->setText(u"5"_qs);
    // QLineEdit::setText does not emit textEdited, so the signal is raised by hand to carry the
    // edit into the form the way typing would.
    emit input<QLineEdit>(*distance, u"count"_qs)->textEdited(u"5"_qs);
    // Ticking and then releasing stop restores the opening text 10, not the edited 5.
    input<QCheckBox>(*distance, u"stop"_qs)->click();
    input<QCheckBox>(*distance, u"stop"_qs)->click();
    EXPECT_EQ(input<QLineEdit>(*distance, u"count"_qs)->text(), u"10"_qs) << "released: back to the opening text";
}

TEST_F(CommandDialogTest, ARefusedConfirmationKeepsTheDialogOpen)
{
    const std::unique_ptr<CommandDialog> centre = dialog(CommandFamily::Family8, 17);
    // The dialog is shown first, so that isVisible after the refused click tells whether it
    // closed.
    centre->show();
    input<QLineEdit>(*centre, u"ip"_qs)->setText(u"192.168.1.256"_qs);
    emit input<QLineEdit>(*centre, u"ip"_qs)->textEdited(u"192.168.1.256"_qs);
    clickOk(*centre);
    EXPECT_EQ(confirmed, QStringList{u"指定的中心地址IP不合法！"_qs});
    EXPECT_TRUE(centre->isVisible());
    EXPECT_EQ(input<QLineEdit>(*centre, u"ip"_qs)->text(), u"192.168.1.256"_qs);
}

TEST_F(CommandDialogTest, TheApnBoxRefusesTheHashKey)
{
    const std::unique_ptr<CommandDialog> apn = dialog(CommandFamily::Family8, 18);
    QLineEdit* box = input<QLineEdit>(*apn, u"apn"_qs);
    // Each character is sent as a key press carrying only text. The box drops the hash, and the
    // form receives the filtered text, giving payload 18,1,ab.
    for (const QChar key : u"a#b"_qs) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->text(), u"ab"_qs);
    EXPECT_EQ(apn->form().payload(), u"18,1,ab"_qs);
}

class CommandDialogHostTest : public CommandDialogTest {
protected:
    QWidget window;
    // Records the payload and the number of selected vehicles, e.g. "1,60,10 x2" for two vehicles,
    // and always confirms.
    CommandDialogHost host{window, clock, [this](const CommandForm& shown, const QList<int>& vehicleIds) {
                               confirmed.append(QStringLiteral("%1 x%2").arg(shown.payload()).arg(vehicleIds.size()));
                               return true;
                           }};

    // Confirms the modal dialog once it is up, after noting its title.
    void confirmWhenShown(QString* title)
    {
        // With window as context, the lambda runs from the event loop the modal dialog runs inside
        // open, so activeModalWidget is the dialog just opened. ASSERT_NE can be used because the
        // lambda returns void.
        QTimer::singleShot(0, &window, [title] {
            auto* shown = qobject_cast<CommandDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            *title = shown->windowTitle();
            clickOk(*shown);
        });
    }
};

TEST(PasswordDialog, MasksWithAsterisks)
{
    // Only the echo of the password box is checked: four typed characters display as four
    // asterisks.
    Tdmjg_limite_dialog_frm dialog;
    auto* password = dialog.findChild<QLineEdit*>(u"pwt"_qs);
    ASSERT_NE(password, nullptr);
    password->setText(u"8888"_qs);
    EXPECT_EQ(password->displayText(), u"****"_qs);
}

TEST_F(CommandDialogHostTest, ModalDialogsTakeTheirTitleAndAreGoneAfterwards)
{
    struct Case {
        int code;
        CommandKind kind;
        QString title;
    };
    // Codes 1, 8 and 800 take the menu caption passed to open, 77 shows its form's own title, and
    // 225 ends with an empty title.
    const QList<Case> cases = {{1, CommandKind::Family1, u"菜单"_qs},
                               {77, CommandKind::Family1, u"历史数据回传"_qs},
                               {225, CommandKind::Family1, QString()},
                               {8, CommandKind::Family8, u"菜单"_qs},
                               {800, CommandKind::Jt808, u"菜单"_qs}};
    for (const Case& one : cases) {
        QString title = u"not shown"_qs;
        confirmWhenShown(&title);
        host.open(one.code, one.kind, {1, 2}, u"菜单"_qs);
        EXPECT_EQ(title, one.title) << one.code;
        // No CommandDialog is left under the window once open returns, so each modal dialog is
        // deleted after it is confirmed.
        EXPECT_TRUE(window.findChildren<CommandDialog*>().isEmpty()) << one.code;
    }
    EXPECT_EQ(confirmed.size(), cases.size());
    EXPECT_EQ(confirmed.first(), u"1,60,10 x2"_qs);
}

TEST_F(CommandDialogHostTest, AModelessFenceDialogStaysAndIsTakenOverByTheNextCommand)
{
    // Code 68 of kind Family8Modeless returns from open with the dialog still visible and not
    // modal, titled from its form rather than from the caption.
    host.open(68, CommandKind::Family8Modeless, {1}, u"围栏"_qs);
    QPointer<CommandDialog> fence = host.modelessDialog();
    ASSERT_NE(fence, nullptr);
    EXPECT_TRUE(fence->isVisible());
    EXPECT_FALSE(fence->isModal());
    EXPECT_EQ(fence->windowTitle(), u"设置电子围栏"_qs);

    // A second modeless command reuses the same dialog object, takes the caption as its title and
    // now carries code 75's inputs, such as summary.
    host.open(75, CommandKind::Family8Modeless, {1, 2, 3}, u"导航指令"_qs);
    EXPECT_EQ(host.modelessDialog(), fence.data()) << "one family-8 dialog at a time";
    EXPECT_EQ(fence->windowTitle(), u"导航指令"_qs);
    ASSERT_NE(fence->input(u"summary"_qs), nullptr);

    // A modal command takes the dialog over and ends it.
    QString title;
    confirmWhenShown(&title);
    // A modal command destroys the modeless dialog, which the QPointer shows by becoming null;
    // only the modal confirmation reaches the callback.
    host.open(26, CommandKind::Family8, {2}, u"门限"_qs);
    EXPECT_EQ(title, u"门限"_qs);
    EXPECT_TRUE(fence.isNull());
    EXPECT_EQ(confirmed, QStringList{u"26,80 x1"_qs});

    host.open(12, CommandKind::Family8Modeless, {2}, u"围栏"_qs);
    fence = host.modelessDialog();
    clickOk(*fence);
    // Deletion happens after the click returns, so events are pumped until the guarded pointer
    // clears.
    EXPECT_TRUE(PumpUntil([&] { return fence.isNull(); })) << "closing frees it";
    EXPECT_EQ(confirmed.last(), u"12,1,0,0,0,0,0 x1"_qs);
}

} // namespace
