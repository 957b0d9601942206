#pragma once

#include <QWidget>

class QMenu;
class QTableView;
class ReportGridModel;

// The report grid: "序号" and "车牌号码" stay in place while the day columns scroll beside them;
// each column's header shows its group caption above its own, a group drawn across its columns.
class ReportGridView final : public QWidget {
    Q_OBJECT

public:
    explicit ReportGridView(ReportGridModel& grid, QWidget* parent = nullptr);

    // The pop-up menu of both parts.
    QMenu& menu() const { return *m_menu; }
    // The selected rows, in order.
    QList<int> selectedRows() const;

signals:
    void selectedRowsChanged();

private:
    // Fixed widths whenever the columns are made anew.
    void sizeColumns();

    ReportGridModel& m_grid;
    QTableView* m_fixed;
    QTableView* m_days;
    QMenu* m_menu;
};
