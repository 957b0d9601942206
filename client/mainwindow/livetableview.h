#pragma once

#include "gridview.h"

class LiveMonitor;
class LiveTableModel;

// The live table "监控信息": double-click follows the row's vehicle; the context menu sets or
// clears the active target.
class LiveTableView final : public GridView {
    Q_OBJECT

public:
    LiveTableView(LiveTableModel& model, LiveMonitor& monitor, QWidget* parent = nullptr);
};

// The look of a grid that has no model yet: its view name, read-only rows, multi-select.
void SetUpGrid(QTableView& view, const QString& viewName);
