/*
 * One set of row-menu commands serves many grids. adopt appends the commands to a grid's row menu
 * and makes that grid current each time its menu opens, and each command acts on the current grid.
 * m_current is a QPointer, so after the grid is destroyed the commands do nothing.
 */
#include "gridcommands.h"

#include "exportgrid.h"
#include "gridview.h"

#include <QHeaderView>
#include <QMenu>

GridCommands::GridCommands(Prompter& prompter, QString applicationTitle, QObject* parent)
    : QObject(parent)
    , m_prompter(prompter)
    , m_applicationTitle(std::move(applicationTitle))
{
}

void GridCommands::adopt(GridView& view)
{
    QMenu& menu = view.rowMenu();
    // The separator only parts the owner's entries from the shared ones, so a menu with no entries
    // of its own gets none.
    if (!menu.isEmpty()) {
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("导出数据"), this, &GridCommands::exportData);
    menu.addAction(QStringLiteral("展开所有组"), this, &GridCommands::expandAllGroups);
    menu.addAction(QStringLiteral("收缩所有组"), this, &GridCommands::collapseAllGroups);
    // The view emits this before the menu pops up, so m_current is set before any command can be
    // picked.
    connect(&view, &GridView::rowMenuOpening, this, [this](GridView* opened) { m_current = opened; });
}

void GridCommands::exportData()
{
    if (m_current) {
        ExportGrid(m_prompter, m_applicationTitle, *m_current->model(), *m_current->horizontalHeader());
    }
}

void GridCommands::expandAllGroups()
{
    if (m_current) {
        m_current->expandAllGroups();
    }
}

void GridCommands::collapseAllGroups()
{
    if (m_current) {
        m_current->collapseAllGroups();
    }
}
