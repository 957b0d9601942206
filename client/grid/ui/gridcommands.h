#pragma once

#include <QObject>
#include <QPointer>

class GridView;
class Prompter;

// The commands that every grid's row menu shares ("导出数据", "展开所有组", "收缩所有组"); they work
// on the grid whose row menu was opened last.
class GridCommands final : public QObject {
    Q_OBJECT

public:
    GridCommands(Prompter& prompter, QString applicationTitle, QObject* parent = nullptr);

    // Adds the shared commands to the grid's row menu; opening it makes the grid the current one.
    void adopt(GridView& view);
    GridView* current() const { return m_current; }

    void exportData();
    void expandAllGroups();
    void collapseAllGroups();

private:
    Prompter& m_prompter;
    const QString m_applicationTitle;
    QPointer<GridView> m_current;
};
