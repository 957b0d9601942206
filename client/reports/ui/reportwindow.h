#pragma once

#include <QWidget>

class QDateEdit;
class QGroupBox;
class QProgressBar;
class ReportChart;
class ReportGridView;
class StatisticsReport;

// A report window ("车辆在线表" or "车辆里程统计表"): the date range and "查询", the grid with its
// "导出" menu, and the chart. It owns its report and goes when closed; a close during a query
// waits for the query to end.
class ReportWindow final : public QWidget {
    Q_OBJECT

public:
    ReportWindow(StatisticsReport* report, QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chaxunbtClick();
    void setBusy(bool busy);
    void showProgress(int position, int maximum);

    StatisticsReport* m_report;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QGroupBox* m_dates;
    QGroupBox* m_table;
    QProgressBar* m_progress;
    ReportGridView* m_grid;
    ReportChart* m_chart;
    bool m_closeWhenDone = false;
};
