#pragma once

#include "statisticsreport.h"

#include <functional>
#include <optional>

class GridView;
class QWidget;

// The vehicle of a grid's model row as a report lists it, nothing for a row without one.
using ReportEntryOfRow = std::function<std::optional<Tcar_dianming_list>(int row)>;

// "车辆在线统计" and "车辆里程统计" in the grid's row menu: each opens a report window of its own
// over the grid's selected vehicles, in selection order, centred over the window.
void AddReportEntries(GridView& view, const ReportEntryOfRow& entryOfRow, const ReportServices& services, QWidget& window);
