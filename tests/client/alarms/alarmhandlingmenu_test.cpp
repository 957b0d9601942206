/*
 * Tests AlarmHandlingMenu, which puts the alarm items and an editable result box at the front of a
 * GridView's row menu and forwards them to AlarmHandling. The fixture builds the view on the alarm
 * model and the menu on the view and handling. A GridCommands adopts the view, and its items
 * follow the alarm items after a separator. Tests select rows through the view's selection model,
 * trigger items or emit the view's signals, and read the five enabled flags.
 */
#include "alarmfixture.h"
#include "alarmhandlingmenu.h"
#include "gridcommands.h"
#include "gridview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

class AlarmHandlingMenuTest : public testing::Test, protected AlarmFixture {
protected:
    void SetUp() override
    {
        // With prompts off, triggered items act without confirmations.
        promptsOn(false);
        commandsOfEveryGrid.adopt(view);
    }

    void select(const QList<int>& modelRows)
    {
        view.clearSelection();
        for (const int row : modelRows) {
            // viewRow maps a model row to its row in the view, which need not be the same; whole
            // rows are selected so the handling receives those model rows.
            view.selectionModel()->select(view.model()->index(view.viewRow(row), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    QList<bool> enabled() const
    {
        // The box in the menu follows its item.
        EXPECT_EQ(menu.resultBox()->isEnabled(), menu.resultAction()->isEnabled());
        return {menu.takeAction()->isEnabled(), menu.muteAction()->isEnabled(), menu.clearAction()->isEnabled(),
                menu.contactAction()->isEnabled(), menu.resultAction()->isEnabled()};
    }

    // Members are built in declaration order: the view before the menu that needs it, and
    // GridCommands last, adopting the view in SetUp.
    GridView view{alarms};
    AlarmHandlingMenu menu{view, handling};
    GridCommands commandsOfEveryGrid{prompter, u"test"_qs};
};

TEST_F(AlarmHandlingMenuTest, ItemsComeFirstInTheirOrderWithTheResultsBox)
{
    QStringList captions;
    for (const QAction* action : view.rowMenu().actions()) {
        // The result box is a widget action without a caption of its own, so it is recognised by
        // identity.
        captions << (action == menu.resultAction() ? u"[result]"_qs : action->text());
    }
    EXPECT_EQ(captions, (QStringList{u"处理当前报警"_qs, u"屏蔽当前报警"_qs, u"直接清除报警"_qs, u"报警联系"_qs, u"[result]"_qs,
                                     QString(), u"导出数据"_qs, u"展开所有组"_qs, u"收缩所有组"_qs}));
    QComboBox& box = *menu.resultBox();
    EXPECT_TRUE(box.isEditable());
    QStringList items;
    for (int i = 0; i < box.count(); ++i) {
        items << box.itemText(i);
    }
    // An empty first entry lets the box show nothing until a result is picked.
    EXPECT_EQ(items, QStringList{QString()} + AlarmHandlingMenu::Results);
    EXPECT_EQ(box.currentText(), QString());
    EXPECT_EQ(enabled(), (QList<bool>{true, false, false, false, false}));
}

TEST_F(AlarmHandlingMenuTest, ItemsFollowTheStateAndActOnTheSelection)
{
    select({0, 2});
    menu.takeAction()->trigger();
    EXPECT_EQ(sent.lines.filter(u"7,1,"_qs), (QStringList{u"7,1,13800000001,1,0"_qs, u"7,1,13800000003,1,0"_qs}));
    EXPECT_EQ(enabled(), (QList<bool>{false, true, true, true, true}));

    // Picking a result closes both taken rows, leaving vehicle 2's, then empties the box and
    // returns to idle.
    emit menu.resultBox()->textActivated(u"系统误报"_qs);
    EXPECT_EQ(alarmVehicles(), QList<int>{2});
    EXPECT_EQ(menu.resultBox()->currentText(), QString());
    EXPECT_EQ(enabled(), (QList<bool>{true, false, false, false, false}));
}

TEST_F(AlarmHandlingMenuTest, ACellClickAndTheMenuOpeningReachTheHandling)
{
    select({1});
    menu.takeAction()->trigger();
    menu.resultBox()->setEditText(u"误操作"_qs);
    handling.AlarmBSPanel_resultChange({}, u"误操作"_qs);

    // Opening the menu empties the box but keeps the handling state.
    emit view.rowMenuOpening(&view);
    EXPECT_EQ(menu.resultBox()->currentText(), QString());
    EXPECT_EQ(enabled(), (QList<bool>{false, true, true, true, true}));

    emit view.clicked(view.model()->index(0, 0));
    EXPECT_EQ(enabled(), (QList<bool>{true, false, false, false, false}));
}

TEST_F(AlarmHandlingMenuTest, ATypedResultDoesNotJoinTheOfferedOnes)
{
    QComboBox& box = *menu.resultBox();
    const int offered = box.count();
    box.lineEdit()->setText(u"司机已联系"_qs);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // By default, Enter in an editable QComboBox inserts the typed text as a new item; the
    // unchanged count shows this box does not.
    QCoreApplication::sendEvent(box.lineEdit(), &enter);
    EXPECT_EQ(box.count(), offered);
}

} // namespace
