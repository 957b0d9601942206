/*
 * Drives ReportWindow over the seeded fleet of ReportFixture, finding its widgets by object name
 * or type, the way a user would reach them. Each window is built around a StatisticsReport for the
 * three vehicles and the range 1 to 3 December, then queried through its button, and its grid,
 * chart, scrolling and menu are checked.
 */
#include "reportchart.h"
#include "reportfixture.h"
#include "reportgridview.h"
#include "reportwindow.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QXYSeries>

namespace {

class ReportWindowTest : public ReportFixture {
protected:
    ReportWindow* open(ReportKind kind)
    {
        // The window is a child of owner, so it is deleted with the fixture even when a test ends
        // early.
        auto* window = new ReportWindow(new StatisticsReport(kind, threeVehicles(), services()), &owner);
        window->show();
        window->findChild<QDateEdit*>(u"startriqi"_qs)->setDate(QDate(2026, 12, 1));
        window->findChild<QDateEdit*>(u"endriqi"_qs)->setDate(QDate(2026, 12, 3));
        return window;
    }

    // The chart is rebuilt after a query or a selection, so series are fetched again each time
    // rather than kept.
    static QList<QAbstractSeries*> series(ReportWindow* window) { return window->findChild<ReportChart*>()->chart()->series(); }

    QWidget owner;
};

TEST_F(ReportWindowTest, OpensWithItsVehiclesAndTodayAndQueriesTheChosenDays)
{
    auto* window = open(ReportKind::Online);
    EXPECT_EQ(window->objectName(), u"TReport_Caronline_frm"_qs);
    EXPECT_EQ(window->windowTitle(), u"车辆在线表"_qs);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QList<QTableView*> parts = window->findChildren<QTableView*>();
    ASSERT_EQ(parts.size(), 2);
    const QAbstractItemModel* grid = parts[0]->model();
    // Before any query the grid holds only the number and plate columns.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->columnCount(), 2);

    window->findChild<QPushButton*>(u"chaxunbt"_qs)->click();
    // 2 fixed columns plus a GPS/receive time pair for each of the 3 days.
    EXPECT_EQ(grid->columnCount(), 8);
    // The fixed part shows the plates, the other the days, both with room for two header rows.
    EXPECT_FALSE(parts[0]->isColumnHidden(1));
    // Both views show one model; each hides the other's columns, so together they show the grid
    // once.
    EXPECT_TRUE(parts[0]->isColumnHidden(2));
    EXPECT_TRUE(parts[1]->isColumnHidden(1));
    EXPECT_GE(parts[1]->columnWidth(2), 115);
    EXPECT_EQ(parts[0]->columnWidth(0), 60);
    EXPECT_GE(parts[1]->horizontalHeader()->height(), 2 * parts[1]->fontMetrics().height());
    // Once the query has returned, the progress bar is hidden and the controls are enabled again.
    EXPECT_FALSE(window->findChild<QProgressBar*>()->isVisible());
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
        EXPECT_TRUE(group->isEnabled());
    }
    const QList<QAbstractSeries*> drawn = series(window);
    ASSERT_EQ(drawn.size(), 1);
    const QBarSet* rates = static_cast<QAbstractBarSeries*>(drawn[0])->barSets().value(0);
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->count(), 3);
    // On the 3rd two of the three vehicles reported, so the rate is 200/3 percent.
    EXPECT_DOUBLE_EQ(rates->at(2), 200.0 / 3);
    window->close();
}

TEST_F(ReportWindowTest, BothPartsOfTheGridScrollTogether)
{
    auto* window = open(ReportKind::Online);
    window->findChild<QPushButton*>(u"chaxunbt"_qs)->click();
    const QList<QTableView*> parts = window->findChildren<QTableView*>();
    // Small enough that rows overflow, so the scroll bar gets a range; the events let the layout
    // settle.
    window->resize(500, 330);
    QApplication::processEvents();
    QScrollBar* rows = parts[1]->verticalScrollBar();
    ASSERT_GT(rows->maximum(), 0);
    rows->setValue(rows->maximum());
    QApplication::processEvents();
    // Scrolling the day part also moves the fixed part to the same first row.
    EXPECT_EQ(parts[0]->rowAt(0), parts[1]->rowAt(0));
    EXPECT_EQ(parts[0]->verticalScrollBar()->value(), rows->value());
    window->close();
}

TEST_F(ReportWindowTest, TheMileageChartFollowsTheChosenRows)
{
    auto* window = open(ReportKind::Mileage);
    EXPECT_EQ(window->objectName(), u"TReport_Carlc_frm"_qs);
    window->findChild<QPushButton*>(u"chaxunbt"_qs)->click();
    // One line per vehicle until rows are chosen.
    EXPECT_EQ(series(window).size(), 3);
    QTableView* days = window->findChildren<QTableView*>()[1];
    days->selectRow(1);
    const QList<QAbstractSeries*> drawn = series(window);
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_EQ(drawn[0]->name(), u"粤A00002"_qs);
    const QList<QPointF> points = static_cast<QXYSeries*>(drawn[0])->points();
    // Day index 2, the 3rd: 560.5 on the 3rd minus 500 on the 2nd gives 60.5; days with no
    // previous day get no point.
    EXPECT_EQ(points, (QList<QPointF>{QPointF(2, 60.5)}));
    window->close();
}

TEST_F(ReportWindowTest, TheGridMenuExports)
{
    auto* window = open(ReportKind::Online);
    const QList<QAction*> actions = window->findChild<ReportGridView*>()->menu().actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), u"导出"_qs);
    actions[0]->trigger();
    // The export asks for a file name first; the prompter has no answer queued.
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].caption, u"请输入要保存的文件"_qs);
    window->close();
}

} // namespace
