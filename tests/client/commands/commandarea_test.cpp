/*
 * Tests the quick-command submenu that CommandArea adds to a GridView's row menu. The fixture sets
 * up a catalogue in which model "7" has codes 6 and 8 with rights "00", and a two-row table
 * holding vehicles 1 and 2. It then calls addTo, addQuickCommands and HideCommandMenus in that
 * order. Tests find submenus by title, trigger entries and check the lines recorded in sent, or
 * the dialogs that open.
 */
#include "commandarea.h"
#include "commandfixture.h"
#include "gridview.h"
#include "monitorflags.h"
#include "recordtablemodel.h"
#include "sysconfig.h"
#include "tdm.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct LiveVehicle {
    int vehicleId = 0;
};

// The live table's quick commands over a grid of vehicles 1 and 2, whose model permits nothing.
class QuickCommandsTest : public ::testing::Test, public CommandFixture {
protected:
    QuickCommandsTest()
    {
        // Code 6 belongs to group 3 and code 8 to group 2.
        catalogue.CommandGroupByCode = {{u"6"_qs, u"3"_qs}, {u"8"_qs, u"2"_qs}};
        catalogue.CodesByModel.insert(u"7"_qs, u"6,8"_qs);
        catalogue.NamesByModel.insert(u"7"_qs, u"清警,限速"_qs);
        // The last test replaces this rights string with "11" so that command groups can appear.
        catalogue.RightsByModel.insert(u"7"_qs, u"00"_qs);
        rows.setRecords({{1}, {2}});
        area.addTo(view, vehicleOfRow, false);
        area.addQuickCommands(view, vehicleOfRow);
        // The command menus start hidden, which is why the last test counts zero shown groups
        // before selecting anything.
        area.HideCommandMenus();
    }

    QMenu* menuNamed(const QString& title) const
    {
        // Only top-level actions that carry a submenu are matched; the result is nullptr when no
        // title matches.
        for (QAction* action : view.rowMenu().actions()) {
            if (action->menu() != nullptr && action->text() == title) {
                return action->menu();
            }
        }
        return nullptr;
    }
    QAction* quick(const QString& caption) const
    {
        // The quick menu's pointer is used without a check, so this helper assumes
        // addQuickCommands has run.
        for (QAction* action : menuNamed(u"监控软快捷指令"_qs)->actions()) {
            if (action->text() == caption) {
                return action;
            }
        }
        return nullptr;
    }

    CommandCatalogueLists catalogue;
    MonitorFlags flags;
    SysConfig config;
    QWidget window;
    RecordTableModel<LiveVehicle> rows{u"liveView"_qs,
                                       {{{u"Column22"_qs, u"车辆编号"_qs}, [](const LiveVehicle& row) { return QVariant(row.vehicleId); }}}};
    GridView view{rows};
    // Maps a table row to its vehicle number: row 1 gives vehicle 2.
    CommandArea::VehicleOfRow vehicleOfRow = [this](int row) -> std::optional<int> { return rows.record(row).vehicleId; };
    // Declared last, so every member it takes by reference already exists when it is built.
    CommandArea area{{catalogue, registries, sender, sent, prompter, clock, flags, config}, [](TCarInfo&) {}, window};
};

TEST_F(QuickCommandsTest, FiveEntriesWhateverTheRightsAndNothingWithoutASelection)
{
    QMenu* menu = menuNamed(u"监控软快捷指令"_qs);
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (const QAction* action : menu->actions()) {
        captions << action->text();
        EXPECT_TRUE(action->isVisible()) << action->text().toStdString();
    }
    EXPECT_EQ(captions, (QStringList{u"开关中控锁"_qs, u"油电控制"_qs, u"监听"_qs, u"冷启动"_qs, u"清除或提取密码"_qs}));

    quick(u"冷启动"_qs)->trigger();
    // Without a selected row, triggering an entry sends nothing.
    EXPECT_TRUE(sent.lines.isEmpty());

    view.selectRow(1);
    quick(u"冷启动"_qs)->trigger();
    quick(u"清除或提取密码"_qs)->trigger();
    // Both entries send to vehicle 2 even though the rights string permits no code.
    EXPECT_EQ(sent.lines, (QStringList{commandLine(2, u"7,0"_qs), commandLine(2, u"21,0"_qs)}));
}

// The three with a form open it, each with its own code's group.
TEST_F(QuickCommandsTest, TheEntriesWithAFormOpenTheirCodesForm)
{
    view.selectRow(0);
    for (const auto& [caption, code] : {std::pair{u"开关中控锁"_qs, 46}, std::pair{u"油电控制"_qs, 11}, std::pair{u"监听"_qs, 16}}) {
        bool opened = false;
        // The zero-delay timer fires inside the modal dialog's own event loop. It looks for the
        // group box named after the code, then closes the dialog so that trigger() returns. The
        // code is captured by copy.
        QTimer::singleShot(0, [&opened, code = code] {
            QWidget* dialog = QApplication::activeModalWidget();
            // A failed assertion here returns only from the lambda, and opened stays false.
            ASSERT_NE(dialog, nullptr);
            opened = dialog->findChild<QGroupBox*>(u"cgbCMD%1"_qs.arg(code)) != nullptr;
            dialog->close();
        });
        quick(caption)->trigger();
        EXPECT_TRUE(opened) << caption.toStdString();
    }
}

// Opening the quick commands builds the command menus for the selection, as "发送指令" does.
TEST_F(QuickCommandsTest, OpeningTheQuickCommandsRebuildsTheCommandMenus)
{
    catalogue.RightsByModel.insert(u"7"_qs, u"11"_qs);
    QMenu* send = menuNamed(u"发送指令"_qs);
    ASSERT_NE(send, nullptr);
    const auto shownGroups = [send] {
        int shown = 0;
        for (const QAction* group : send->actions()) {
            shown += group->isVisible() ? 1 : 0;
        }
        return shown;
    };
    EXPECT_EQ(shownGroups(), 0);
    view.selectRow(0);
    // Emitting aboutToShow directly runs the rebuild without showing the menu on screen.
    emit menuNamed(u"监控软快捷指令"_qs)->aboutToShow();
    EXPECT_GT(shownGroups(), 0);
}

} // namespace
