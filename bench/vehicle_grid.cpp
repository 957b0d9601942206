/*
 * Fills a registry with 50 000 synthetic vehicles spread over 500 customers, then times what one
 * grid model and view do with them. The steps are two builds with different column sets, each
 * followed by a read of every cell, then a sort, a grouping, and collapsing and expanding the
 * groups. Each timing is printed against its goal and folded into one pass flag. Heap growth from
 * just before the grid is created to the end is divided by the vehicle count, and it must stay
 * under 1024 bytes per vehicle for exit code 0.
 */
#include "gridview.h"
#include "groupproxymodel.h"
#include "registries.h"
#include "sysconfig.h"
#include "vehiclegrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>

#include <cstdio>
#include <malloc.h>

// The vehicle list of a large fleet: building the grid from the registry, then what a
// dispatcher does with it (a full pass over every cell as an export or a scroll to the end
// makes, sorting by plate, grouping by customer) and the heap the grid holds beyond the registry.
namespace {

constexpr int Vehicles = 50000;
constexpr int Customers = 500;

qint64 heapBytes()
{
    // This is glibc's count of bytes in allocated heap blocks, so the difference between two
    // readings is what was allocated in between.
    return qint64(mallinfo2().uordblks);
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void fill(Registries& registries)
{
    for (int id = 1; id <= Vehicles; ++id) {
        auto car = std::make_unique<TCarInfo>();
        // Runs 1, 2, …, 499, 0 and repeats, so each of the 500 customer names gets 100 vehicles;
        // groupName folds them further into 20 groups.
        const int customer = id % Customers;
        car->vehicleId = id;
        // The digits are id × 7919 modulo 100000, so plates do not follow id order: id 1 gives
        // 07919, id 2 gives 15838, and id 13 gives 02947, which sorts before both.
        car->plate = QStringLiteral("粤%1%2").arg(QChar(u'A' + id % 26)).arg(id * 7919 % 100000, 5, 10, QLatin1Char('0'));
        car->vehicleName = QStringLiteral("%1号车").arg(id);
        car->vehicleType = QStringLiteral("重型货车");
        car->ownerName = QStringLiteral("车主%1").arg(id);
        car->ownerPhone = QStringLiteral("1380013%1").arg(id, 4, 10, QLatin1Char('0'));
        car->contractNumber = QStringLiteral("客户%1").arg(customer);
        car->terminalNumber = QStringLiteral("1390000%1").arg(id, 5, 10, QLatin1Char('0'));
        car->terminalTypeName = QStringLiteral("GT-200");
        car->simNumber = car->terminalNumber;
        car->serviceEndText = QStringLiteral("2027-06-30");
        car->serviceExpiryFlag = id % 9 == 0 ? 1 : 0;
        car->groupName = QStringLiteral("分组%1").arg(customer % 20);
        registries.AddVehicle(std::move(car), QStringLiteral("1390000%1").arg(id, 5, 10, QLatin1Char('0')));
    }
}

// Every cell's text and colours once.
qint64 readAll(const QAbstractItemModel& model)
{
    qint64 characters = 0;
    // Reads through whatever model the view shows, so its row and column counts are the view's,
    // not necessarily the registry's.
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex cell = model.index(row, column);
            characters += cell.data().toString().size();
            // A cell with a background colour adds one, so the returned total depends on the
            // colour role as well as the text.
            characters += cell.data(Qt::BackgroundRole).isValid() ? 1 : 0;
        }
    }
    return characters;
}

bool report(const char* what, double taken, double goal)
{
    std::printf("  %-52s %7.3f s   goal under %.1f s: %s\n", what, taken, goal, taken < goal ? "met" : "NOT met");
    // Returns the verdict rather than combining it, so callers write report(...) && met, and each
    // line prints even after an earlier goal was missed.
    return taken < goal;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::printf("vehicle_grid: %d vehicles of %d customers\n", Vehicles, Customers);
    Registries registries;
    fill(registries);
    SysConfig config;
    bool met = true;
    ShowSet all;
    all.set();
    const ShowSet usual = ParseShowSet(u"0,1,2,3,6,7,16,17,18,20,25,26,27,28,29");

    // Taken after the registry is filled, so the vehicles themselves stay out of the per-vehicle
    // figure.
    const qint64 heapBefore = heapBytes();
    VehicleGridModel grid(config);
    GridView view(grid);
    for (const auto& [name, shown, goal] : {std::tuple{"build, the usual 15 columns", usual, 0.3},
                                           std::tuple{"build, all 33 columns", all, 1.0}}) {
        QElapsedTimer timer;
        timer.start();
        // Rebuilds the same model with the given column set; the progress callback here only lets
        // pending events run.
        grid.BuildVehicleGrid(registries.vehicles, shown, [&app](int) { app.processEvents(); });
        met = report(name, seconds(timer), goal) && met;
        timer.start();
        const qint64 characters = readAll(*view.model());
        std::printf("  %-52s %7.3f s   (%lld characters)\n", "  every cell's text and colour once", seconds(timer),
                    static_cast<long long>(characters));
    }

    QElapsedTimer timer;
    timer.start();
    // Runs after the all-columns build, so the column for field 1 is looked up in that layout.
    view.sortByColumn(VehicleGridModel::columnOfField(1), Qt::AscendingOrder);
    met = report("sort by plate", seconds(timer), 0.3) && met;
    timer.start();
    view.groupBy(VehicleGridModel::columnOfField(14));
    met = report("group by customer", seconds(timer), 0.3) && met;
    // Whatever rows the grouped view shows beyond the 50 000 vehicles are counted as groups.
    std::printf("  %-52s %7d groups, %d rows shown\n", "", view.model()->rowCount() - Vehicles, view.model()->rowCount());
    timer.start();
    view.collapseAllGroups();
    view.expandAllGroups();
    met = report("collapse and expand all groups", seconds(timer), 0.3) && met;

    // Covers everything still allocated since heapBefore: the model with its last build, the sort,
    // the groups and the view.
    const double perVehicle = double(heapBytes() - heapBefore) / Vehicles;
    const bool small = perVehicle < 1024;
    std::printf("  %-52s %7.0f bytes   goal under 1024: %s\n", "grid heap per vehicle (model, sort, groups, view)", perVehicle,
                small ? "met" : "NOT met");
    return met && small ? 0 : 1;
}
