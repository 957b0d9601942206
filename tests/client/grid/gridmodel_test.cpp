/*
 * Tests the grid stack built on a record list. RecordTableModel turns records into cells through
 * per-column functions, GridSortModel sorts it by each column's sort key, and GroupProxyModel
 * splits the sorted rows into groups that expand and collapse. GridView and GridCommands expose
 * these through header menus, row menus and calls on the view. The fixture chains model, sorter
 * and grouper over five trucks for each test. The tests then sort, group, change records and
 * trigger menu actions, reading results back as text or as model rows.
 */
#include "exportreaders.h"
#include "gridcommands.h"
#include "gridsortmodel.h"
#include "gridview.h"
#include "groupproxymodel.h"
#include "recordtablemodel.h"
#include "scriptedprompter.h"

#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The first rows of the changes a model announces.
QList<int> changedRows(QAbstractItemModel& model, const std::function<void()>& change)
{
    QList<int> rows;
    // The lambda takes only dataChanged's first argument and records its row in the order the
    // signals arrive.
    const QMetaObject::Connection connection =
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&rows](const QModelIndex& topLeft) { rows << topLeft.row(); });
    change();
    // The connection is dropped before returning, since the lambda refers to the local list.
    QObject::disconnect(connection);
    return rows;
}

struct Truck {
    int number = 0;
    QString plate;
    QString customer;
    bool due = false;
};

QList<RecordColumn<Truck>> truckColumns()
{
    // Each column has an id and caption, a value function and, where given, a separate sort-key
    // function.
    return {
        {{u"Column1"_qs, u"编号"_qs}, [](const Truck& truck) { return QVariant(truck.number); }},
        {{u"Column2"_qs, u"车牌"_qs}, [](const Truck& truck) { return QVariant(truck.plate); }},
        // Customers sort by their number, not their text.
        {{u"Column3"_qs, u"客户"_qs},
         [](const Truck& truck) { return QVariant(truck.customer); },
         [](const Truck& truck) { return QVariant(truck.customer.mid(1).toInt()); }},
        {{u"Column4"_qs, u"到期"_qs}, [](const Truck& truck) { return QVariant(truck.due); }},
    };
}

QList<Truck> trucks()
{
    // Customers run C10, C9, C10, C9, C1; trucks 2 and 5 are due.
    return {{1, u"粤B3"_qs, u"C10"_qs, false}, {2, u"粤A1"_qs, u"C9"_qs, true}, {3, u"粤C2"_qs, u"C10"_qs, false},
            {4, u"粤A2"_qs, u"C9"_qs, false},  {5, u"粤B1"_qs, u"C1"_qs, true}};
}

class GridModelTest : public testing::Test {
protected:
    GridModelTest()
        : model(u"trucksView"_qs, truckColumns())
    {
        // Records are set before the proxies are attached, so the chain starts with all five rows.
        model.setRecords(trucks());
        sorted.setSourceModel(&model);
        grouped.setSourceModel(&sorted);
    }

    // The grouped grid as text: group rows as "[title count]", members by their number.
    QStringList shown() const
    {
        QStringList rows;
        for (int row = 0; row < grouped.rowCount(); ++row) {
            if (grouped.isGroupRow(row)) {
                const QString text = grouped.index(row, 0).data().toString();
                // Only the text after the first colon and its following character is shown. A
                // title "X: C9 (2)" gives "[C9 (2)]".
                rows << u'[' + text.mid(text.indexOf(u':') + 2) + u']';
            } else {
                rows << grouped.index(row, 0).data().toString();
            }
        }
        return rows;
    }

    RecordTableModel<Truck> model;
    GridSortModel sorted;
    GroupProxyModel grouped;
};

TEST_F(GridModelTest, CellsAreMadeFromTheRecords)
{
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"车牌"_qs);
    // The UserRole header joins the view name and the column id.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::UserRole).toString(), u"trucksViewColumn2"_qs);
    EXPECT_EQ(model.columnNamed(u"Column3"), 2);
    EXPECT_EQ(model.index(1, 1).data().toString(), u"粤A1"_qs);
    EXPECT_EQ(model.index(1, 0).data().toInt(), 2);
    // A Boolean is a check box, not a word.
    EXPECT_FALSE(model.index(1, 3).data().isValid());
    EXPECT_EQ(model.index(1, 3).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(model.cell(0, 3), u"0"_qs);

    // change edits one record in place and announces that row alone. The 5000-character plate is
    // then cut to GridModel::MaxCellLength by cell().
    EXPECT_EQ(changedRows(model, [this] { model.change(4, [](Truck& truck) { truck.plate = QString(5000, u'x'); }); }),
              (QList<int>{4}));
    EXPECT_EQ(model.cell(4, 1).size(), GridModel::MaxCellLength);
}

TEST_F(GridModelTest, SortsByEachColumnsKey)
{
    const auto numbers = [this] {
        QStringList order;
        for (int row = 0; row < sorted.rowCount(); ++row) {
            order << sorted.index(row, 0).data().toString();
        }
        return order.join(u',');
    };
    sorted.sort(1);
    // Plates sort as text: 粤A1 (2), 粤A2 (4), 粤B1 (5), 粤B3 (1), 粤C2 (3).
    EXPECT_EQ(numbers(), u"2,4,5,1,3"_qs);
    // C1 < C9 < C10 by number, where text would put C10 before C9.
    sorted.sort(2);
    EXPECT_EQ(numbers(), u"5,2,4,1,3"_qs);
    // Sorting by -1 brings back the model's own order.
    sorted.sort(-1);
    EXPECT_EQ(numbers(), u"1,2,3,4,5"_qs);
}

TEST_F(GridModelTest, GroupsFollowTheirSortKeyAndKeepTheMembersOrder)
{
    EXPECT_EQ(shown(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}));
    grouped.setGroupColumn(2);
    // Groups follow their sort key, 1, 9 then 10, and each title holds its member count. Members
    // keep the sorted model's order.
    EXPECT_EQ(shown(), (QStringList{u"[C1 (1)]"_qs, u"5"_qs, u"[C9 (2)]"_qs, u"2"_qs, u"4"_qs, u"[C10 (2)]"_qs, u"1"_qs, u"3"_qs}));
    // A group row has no source row.
    EXPECT_FALSE(grouped.mapToSource(grouped.index(0, 1)).isValid());
    EXPECT_EQ(grouped.mapToSource(grouped.index(4, 1)).data().toString(), u"粤A2"_qs);
    // Sorted row 2 is truck 3, the last C10 member, at grouped row 7 after three group rows and
    // four members.
    EXPECT_EQ(grouped.mapFromSource(sorted.index(2, 0)).row(), 7);

    sorted.sort(1, Qt::DescendingOrder);
    // Sorting by plate reorders members inside each group but not the groups: in C9, truck 4 (粤A2)
    // now comes before truck 2 (粤A1).
    EXPECT_EQ(shown(), (QStringList{u"[C1 (1)]"_qs, u"5"_qs, u"[C9 (2)]"_qs, u"4"_qs, u"2"_qs, u"[C10 (2)]"_qs, u"3"_qs, u"1"_qs}));

    // A check box groups by its state.
    sorted.sort(-1);
    grouped.setGroupColumn(3);
    // A check-box column makes one group per state, unticked first, members in model order.
    EXPECT_EQ(shown(), (QStringList{u"[否 (3)]"_qs, u"1"_qs, u"3"_qs, u"4"_qs, u"[是 (2)]"_qs, u"2"_qs, u"5"_qs}));
}

TEST_F(GridModelTest, GroupsExpandAndCollapse)
{
    grouped.setGroupColumn(2);
    // Collapsed members are not shown, so their source rows map to no grouped row.
    grouped.collapseAll();
    EXPECT_EQ(shown(), (QStringList{u"[C1 (1)]"_qs, u"[C9 (2)]"_qs, u"[C10 (2)]"_qs}));
    EXPECT_FALSE(grouped.mapFromSource(sorted.index(0, 0)).isValid());
    // toggleGroup takes a grouped row. Row 1 is the C9 group, which expands; row 2 is then its
    // member truck 2, so toggling it does nothing and returns false.
    EXPECT_TRUE(grouped.toggleGroup(1));
    EXPECT_EQ(shown(), (QStringList{u"[C1 (1)]"_qs, u"[C9 (2)]"_qs, u"2"_qs, u"4"_qs, u"[C10 (2)]"_qs}));
    EXPECT_FALSE(grouped.toggleGroup(2));
    grouped.expandAll();
    // Three group rows and five members.
    EXPECT_EQ(shown().size(), 8);
}

TEST_F(GridModelTest, ChangedRowsRegroupOrRepaintWhereTheyAreShown)
{
    grouped.setGroupColumn(2);
    // A plate change leaves groups as they are, so only truck 4's shown row, 4, is announced.
    EXPECT_EQ(changedRows(grouped, [this] { model.change(3, [](Truck& truck) { truck.plate = u"粤Z9"_qs; }); }),
              (QList<int>{4}));
    EXPECT_EQ(grouped.index(4, 1).data().toString(), u"粤Z9"_qs);

    // Changing the grouped column moves truck 1 into C1 ahead of truck 5 by model order, leaving
    // C10 with one member.
    model.change(0, [](Truck& truck) { truck.customer = u"C1"_qs; });
    EXPECT_EQ(shown(), (QStringList{u"[C1 (2)]"_qs, u"1"_qs, u"5"_qs, u"[C9 (2)]"_qs, u"2"_qs, u"4"_qs, u"[C10 (1)]"_qs, u"3"_qs}));
    model.append({6, u"粤D1"_qs, u"C77"_qs, false});
    // C77 has the largest key, so its new group goes last.
    EXPECT_EQ(shown().mid(8), (QStringList{u"[C77 (1)]"_qs, u"6"_qs}));
    model.clear();
    // Clearing the model leaves no group rows either.
    EXPECT_EQ(grouped.rowCount(), 0);
}

TEST_F(GridModelTest, ViewSpeaksInModelRowsWhateverTheOrderAndGrouping)
{
    // The view takes its object name from the model's name.
    GridView view(model);
    EXPECT_EQ(view.objectName(), u"trucksView"_qs);
    // Section 3 is moved to the front to check that grouping keeps the visual column order.
    view.horizontalHeader()->moveSection(3, 0);
    view.sortByColumn(1, Qt::AscendingOrder);
    // After sorting by plate, view row 0 shows model row 1 (粤A1), and model row 1 maps back to
    // view row 0.
    EXPECT_EQ(view.modelRow(0), 1);
    EXPECT_EQ(view.viewRow(1), 0);

    view.groupBy(2);
    EXPECT_EQ(view.horizontalHeader()->visualIndex(3), 0) << "grouping keeps the user's column order";
    // Grouped by customer, row 0 is the C1 group row, with no model row, and row 1 is truck 5,
    // model row 4.
    EXPECT_EQ(view.modelRow(0), -1);
    EXPECT_EQ(view.modelRow(1), 4);
    // View row 4 is truck 4 (model row 3), row 0 a group row and row 3 truck 2 (model row 1).
    view.selectRow(4);
    view.selectionModel()->select(view.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(view.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.selectedModelRows(), (QList<int>{3, 1})) << "in the order selected, the group row left out";

    view.collapseAllGroups();
    // Collapsed, only the three group rows remain, and none maps to a model row.
    EXPECT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(view.viewRow(0), -1);
    // With grouping off, the plate sort still holds, so view row 0 is again model row 1.
    view.groupBy(-1);
    EXPECT_EQ(view.model()->rowCount(), 5);
    EXPECT_EQ(view.modelRow(0), 1);
}

// The header's menu: a ticked grouping unticks, columns come and go with the last one kept,
// and the rows take the height chosen.
TEST_F(GridModelTest, TheHeaderMenuGroupsChoosesColumnsAndRowHeights)
{
    GridView view(model);
    // Finds a menu action by its caption; null if there is none.
    const auto action = [](const QMenu& menu, const QString& text) -> QAction* {
        for (QAction* item : menu.actions()) {
            if (item->text() == text) {
                return item;
            }
        }
        return nullptr;
    };
    const auto headerMenu = [&view](int column) {
        // Each call builds a new menu, filled for the given column.
        auto menu = std::make_unique<QMenu>();
        view.fillHeaderMenu(*menu, column);
        return menu;
    };
    const std::unique_ptr<QMenu> first = headerMenu(2);
    // Grouping by column 2 from the first menu shows as ticked in a new menu, and triggering the
    // ticked entry ungroups.
    action(*first, u"按此列分组"_qs)->trigger();
    EXPECT_EQ(view.groupColumn(), 2);
    const std::unique_ptr<QMenu> second = headerMenu(2);
    QAction* ticked = action(*second, u"按此列分组"_qs);
    EXPECT_TRUE(ticked->isChecked());
    ticked->trigger();
    EXPECT_EQ(view.groupColumn(), -1);

    QList<std::pair<int, bool>> told;
    // Each shown or hidden change is recorded in order, to check which changes were announced.
    QObject::connect(&view, &GridView::columnShownChanged, [&told](int column, bool shown) { told.append({column, shown}); });
    // Each look opens the menu afresh, as the user would.
    const auto chooser = [&](const std::function<void(const QList<QAction*>& items)>& use) {
        const std::unique_ptr<QMenu> menu = headerMenu(0);
        use(action(*menu, u"显示列"_qs)->menu()->actions());
    };
    chooser([](const QList<QAction*>& items) {
        // One entry per model column in model order, captioned by the header text.
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items[1]->text(), u"车牌"_qs);
        items[1]->trigger();
    });
    EXPECT_TRUE(view.horizontalHeader()->isSectionHidden(1));
    // Hiding columns 0 and 2 as well leaves column 3 as the only one shown.
    for (const int column : {0, 2}) {
        chooser([column](const QList<QAction*>& items) { items[column]->trigger(); });
    }
    // The last shown column's entry is disabled, and setColumnShown refuses to hide it too, with
    // no signal.
    chooser([](const QList<QAction*>& items) { EXPECT_FALSE(items[3]->isEnabled()) << "the last column shown stays"; });
    view.setColumnShown(3, false);
    EXPECT_FALSE(view.horizontalHeader()->isSectionHidden(3));
    chooser([](const QList<QAction*>& items) { items[1]->trigger(); });
    EXPECT_FALSE(view.horizontalHeader()->isSectionHidden(1));
    // Column 3 is absent from the recorded changes, since hiding it was refused.
    EXPECT_EQ(told, (QList<std::pair<int, bool>>{{1, false}, {0, false}, {2, false}, {1, true}}));

    const std::unique_ptr<QMenu> menu = headerMenu(0);
    QMenu* heights = action(*menu, u"行高"_qs)->menu();
    // Four heights; the last sets the font height plus 24 and shows as ticked in a new menu.
    ASSERT_EQ(heights->actions().size(), 4);
    heights->actions().last()->trigger();
    EXPECT_EQ(view.rowHeight(), view.fontMetrics().height() + 24);
    const std::unique_ptr<QMenu> again = headerMenu(0);
    EXPECT_TRUE(action(*again, u"行高"_qs)->menu()->actions().last()->isChecked());
}

TEST_F(GridModelTest, SharedCommandsWorkOnTheGridWhoseMenuOpenedLast)
{
    RecordTableModel<Truck> others(u"othersView"_qs, truckColumns());
    others.setRecords({{9, u"粤Z9"_qs, u"C3"_qs, false}});
    GridView first(model);
    GridView second(others);
    // Actions added before adopt stay first, then a separator, then the shared commands; a grid
    // with none gets the commands alone.
    first.rowMenu().addAction(u"设为活动目标"_qs);
    ScriptedPrompter prompter;
    GridCommands commands(prompter, u"标题"_qs);
    commands.adopt(first);
    commands.adopt(second);
    const auto captions = [](const GridView& view) {
        QStringList texts;
        for (const QAction* action : view.rowMenu().actions()) {
            texts << action->text();
        }
        return texts;
    };
    EXPECT_EQ(captions(first), (QStringList{u"设为活动目标"_qs, QString(), u"导出数据"_qs, u"展开所有组"_qs, u"收缩所有组"_qs}));
    EXPECT_EQ(captions(second), (QStringList{u"导出数据"_qs, u"展开所有组"_qs, u"收缩所有组"_qs}));

    QTemporaryDir directory;
    // No grid is current yet, so the command asks nothing and writes nothing.
    commands.exportData();
    EXPECT_TRUE(prompter.prompts().isEmpty()) << "no grid is current before a menu opened";

    // A row-menu request makes that grid current; the menu is hidden straight after.
    emit second.customContextMenuRequested({1, 1});
    second.rowMenu().hide();
    EXPECT_EQ(commands.current(), &second);
    prompter.answerText(directory.filePath(u"grid"_qs));
    prompter.answerFilter(2);
    commands.exportData();
    EXPECT_EQ(ReadText(directory.filePath(u"grid.txt"_qs)).lines.value(1).value(1), u"粤Z9"_qs);

    emit first.customContextMenuRequested({1, 1});
    first.rowMenu().hide();
    first.groupBy(2);
    // The group commands act only on the current grid: the first collapses to its three groups,
    // and the second keeps its single row.
    commands.collapseAllGroups();
    EXPECT_EQ(first.model()->rowCount(), 3);
    EXPECT_EQ(second.model()->rowCount(), 1);
    commands.expandAllGroups();
    EXPECT_EQ(first.model()->rowCount(), 8);
}

} // namespace
