#pragma once

#include "gridexport.h"

class Prompter;
class QAbstractItemModel;
class QHeaderView;

// The columns that a header shows, in its order.
GridColumns VisibleColumns(const QHeaderView& header);

// "导出数据": asks through the prompter for a file and a file type, writes the grid's shown
// columns and all its rows in that type, and tells the user how it went; the boxes carry the
// application's title as their caption. header is the grid's horizontal header over model.
void ExportGrid(Prompter& prompter, const QString& applicationTitle, const QAbstractItemModel& model,
                const QHeaderView& header);
