#pragma once

#include <QTableView>

class LiveMonitor;
class LiveTableModel;

// The live table "监控信息": double-click follows the row's vehicle; the context menu sets or
// clears the active target.
class LiveTableView final : public QTableView {
    Q_OBJECT

public:
    LiveTableView(LiveTableModel& model, LiveMonitor& monitor, QWidget* parent = nullptr);

private:
    int firstSelectedRow() const;

    LiveMonitor& m_monitor;
};

// A read-only grid with multi-select, its view name and its model, as every grid of the window
// is; each column starts wide enough for its caption and its typical content.
void SetUpGrid(QTableView& view, const QString& viewName, QAbstractItemModel* model);
