#pragma once

#include "gridsortmodel.h"
#include "groupproxymodel.h"

#include <QTableView>

class GridModel;
class QMenu;

// A read-only grid of the window over a grid model: multi-select, sortable by a click on a
// header, groupable by a column, its columns shown or hidden and its rows made higher or lower
// from the header's menu, each column wide enough for its caption and typical content. Logic
// speaks in the model's rows; the view maps them.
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
    // The header's menu for a column (-1: for none): grouping, the column chooser, row heights.
    void fillHeaderMenu(QMenu& menu, int column);
    // The header menu's column chooser; the last column shown stays.
    void setColumnShown(int column, bool shown);
    // The height of every row, in pixels.
    int rowHeight() const;
    void setRowHeight(int pixels);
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
    // The user showed or hid a column with the header menu.
    void columnShownChanged(int column, bool shown);

private:
    void showGroupSpans();
    void openHeaderMenu(const QPoint& at);
    void addColumnChooser(QMenu& menu);
    void addRowHeights(QMenu& menu);

    GridModel& m_model;
    GridSortModel m_sorted;
    GroupProxyModel m_grouped;
    QMenu* m_rowMenu;
};
