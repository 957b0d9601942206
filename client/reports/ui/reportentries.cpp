/*
 * Adds one row-menu action per Entries item to a grid view; each builds a fresh vehicle list from
 * the selected rows and opens a new report window with it, so no two windows share a list.
 */
#include "reportentries.h"

#include "gridview.h"
#include "pumpwait.h"
#include "reportwindow.h"
#include "textutil.h"

#include <QMenu>

namespace {

// Menu text, the action's object name and the report kind it opens.
struct ReportEntry {
    const char16_t* caption;
    const char16_t* name;
    ReportKind kind;
};

constexpr ReportEntry Entries[] = {
    {u"车辆在线统计", u"dxBarButton44", ReportKind::Online},
    {u"车辆里程统计", u"dxBarButton45", ReportKind::Mileage},
};

} // namespace

void AddReportEntries(GridView& view, const ReportEntryOfRow& entryOfRow, const ReportServices& services, QWidget& window)
{
    view.rowMenu().addSeparator();
    for (const ReportEntry& entry : Entries) {
        // view and window are captured by reference and must outlive the action; services is
        // copied, its references still pointing at the shared services.
        QAction* action = view.rowMenu().addAction(QString::fromUtf16(entry.caption), &window, [&view, entryOfRow, services, &window,
                                                                                                 kind = entry.kind] {
            const QList<int> rows = view.selectedModelRows();
            if (rows.isEmpty()) {
                return;
            }
            QList<Tcar_dianming_list> list;
            for (const int row : rows) {
                // Pumps events for each row so the window keeps responding while rows are read.
                services.wait.pump();
                std::optional<Tcar_dianming_list> vehicle = entryOfRow(row);
                // A row without a vehicle or with a blank id is skipped; the id is stored trimmed
                // and the plate upper-cased.
                if (vehicle && !TrimText(vehicle->vehicleId).isEmpty()) {
                    vehicle->vehicleId = TrimText(vehicle->vehicleId);
                    vehicle->plate = vehicle->plate.toUpper();
                    list.append(*vehicle);
                }
            }
            // The new window owns the report and is a child of window; an empty list still opens
            // one.
            auto* report = new ReportWindow(new StatisticsReport(kind, std::move(list), services), &window);
            report->move(window.geometry().center() - report->rect().center());
            report->show();
        });
        action->setObjectName(QString::fromUtf16(entry.name));
    }
}
