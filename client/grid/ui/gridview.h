#pragma once

#include "gridsortmodel.h"
#include "groupproxymodel.h"

#include <QTableView>

class GridModel;
class QMenu;

// A read-only grid of the window over a grid model: multi-select, sortable by a click on a
// header, groupable by a column from the header's menu, each column wide enough for its caption
// and typical content. Logic speaks in the model's rows; the view maps them.
class GridView : public QTableView {
    Q_OBJECT

public:
    explicit GridView(GridModel& model, QWidget* parent = nullptr);

    GridModel& gridModel() const { return m_model; }
    // The model row shown at a view row; -1 for a group row or no row.
    int modelRow(int viewRow) const;
    // The model rows of the selection in the order they were selected, group rows left out.
    QList<int> selectedModelRows() const;
    int firstSelectedModelRow() const;
    // The view row showing a model row; -1 while its group is collapsed.
    int viewRow(int modelRow) const;

    // -1 ends the grouping.
    void groupBy(int column);
    int groupColumn() const { return m_grouped.groupColumn(); }
    void expandAllGroups();
    void collapseAllGroups();

    // The row menu; its owner adds its entries, the shared grid commands come after them.
    QMenu& rowMenu() const { return *m_rowMenu; }

signals:
    // The row menu is about to open: this grid becomes the current one.
    void rowMenuOpening(GridView* view);
    // A double-click on a member row.
    void modelRowActivated(int modelRow);

private:
    void showGroupSpans();
    void openHeaderMenu(const QPoint& at);

    GridModel& m_model;
    GridSortModel m_sorted;
    GroupProxyModel m_grouped;
    QMenu* m_rowMenu;
};
