/*
 * Builds a report's window around a StatisticsReport and relays between them: the date edits feed
 * the report's range at each query, busyChanged disables the inputs, progress drives the bar and
 * queried redraws the chart. The report is reparented to the window, which deletes itself on
 * close, so the report goes with it. A close asked for during a query is held and carried out once
 * the report clears busy.
 */
#include "reportwindow.h"

#include "reportchart.h"
#include "reportgridview.h"
#include "statisticsreport.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QDateEdit* dateEdit(const QString& name, const QDate& date)
{
    auto* edit = new QDateEdit(date);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

// A window of its own kept above the others, yet a child of parent, which owns it.
ReportWindow::ReportWindow(StatisticsReport* report, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_report(report)
    , m_start(dateEdit(QStringLiteral("startriqi"), report->startriqi))
    , m_end(dateEdit(QStringLiteral("endriqi"), report->endriqi))
    , m_dates(new QGroupBox)
    , m_table(new QGroupBox(QStringLiteral("车辆在线状态表")))
    , m_progress(new QProgressBar)
    , m_grid(new ReportGridView(report->grid()))
    , m_chart(new ReportChart(report->grid()))
{
    // Parented here so the report is deleted with the window.
    m_report->setParent(this);
    const bool online = report->grid().kind() == ReportKind::Online;
    setObjectName(online ? QStringLiteral("TReport_Caronline_frm") : QStringLiteral("TReport_Carlc_frm"));
    setWindowTitle(report->caption());
    setAttribute(Qt::WA_DeleteOnClose);

    auto* query = new QPushButton(QStringLiteral("查询"));
    query->setObjectName(QStringLiteral("chaxunbt"));
    query->setDefault(true);
    connect(query, &QPushButton::clicked, this, &ReportWindow::chaxunbtClick);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->hide();
    auto* dates = new QHBoxLayout(m_dates);
    dates->addWidget(new QLabel(QStringLiteral("开始日期：")));
    dates->addWidget(m_start);
    dates->addSpacing(12);
    dates->addWidget(new QLabel(QStringLiteral("终止日期：")));
    dates->addWidget(m_end);
    dates->addSpacing(12);
    dates->addWidget(query);
    dates->addWidget(m_progress, 1);
    dates->addStretch();

    auto* table = new QVBoxLayout(m_table);
    table->addWidget(m_grid);
    // The export action sits in the menu both grid parts show and calls the report directly.
    m_grid->menu().addAction(QStringLiteral("导出"), m_report, &StatisticsReport::N1Click)->setObjectName(QStringLiteral("N1"));
    auto* figures = new QGroupBox(online ? QStringLiteral("在线率") : QStringLiteral("行驶里程"));
    auto* chart = new QVBoxLayout(figures);
    chart->addWidget(m_chart);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(m_table);
    split->addWidget(figures);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_dates);
    layout->addWidget(split, 1);

    connect(m_report, &StatisticsReport::busyChanged, this, &ReportWindow::setBusy);
    connect(m_report, &StatisticsReport::progress, this, &ReportWindow::showProgress);
    // The chart draws the grid's selected rows; the online chart does not use them.
    const auto redraw = [this] { m_chart->reload(m_grid->selectedRows()); };
    connect(m_report, &StatisticsReport::queried, this, redraw);
    // Only the mileage chart depends on the selection, so only it follows selection changes.
    if (!online) {
        connect(m_grid, &ReportGridView::selectedRowsChanged, this, redraw);
    }
    resize(960, 640);
    m_start->setFocus();
    // Vehicle rows are laid out at once, so the grid lists the vehicles before any query.
    m_report->initbtClick();
}

void ReportWindow::chaxunbtClick()
{
    // The edits' dates reach the report only here; editing them alone changes nothing in the
    // report.
    m_report->startriqi = m_start->date();
    m_report->endriqi = m_end->date();
    m_report->chaxun_btClick();
}

void ReportWindow::setBusy(bool busy)
{
    m_dates->setEnabled(!busy);
    m_table->setEnabled(!busy);
    // A close asked for during a query is carried out here, once busy clears.
    if (!busy && m_closeWhenDone) {
        close();
    }
}

void ReportWindow::showProgress(int position, int maximum)
{
    // A maximum of 0 hides the bar, which is how the end of a query hides it.
    m_progress->setVisible(maximum > 0);
    m_progress->setRange(0, maximum);
    m_progress->setValue(position);
}

void ReportWindow::closeEvent(QCloseEvent* event)
{
    // Closing while busy would delete the report inside its own query, which is still pumping
    // events; the close is put off instead.
    if (m_report->busy()) {
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void ReportWindow::keyPressEvent(QKeyEvent* event)
{
    // Return or Enter runs a query only while the date box is enabled, that is, not during one;
    // otherwise the key goes on as usual.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_dates->isEnabled()) {
        chaxunbtClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
