/*
 * Computes chart series from a filled ReportGridModel, one value per day column. It reads cells
 * only through day(), which is null for a day without a report.
 */
#include "reportfigures.h"

#include "reportgrid.h"

QList<double> OnlineRates(const ReportGridModel& grid)
{
    QList<double> rates;
    const int vehicles = grid.vehicleCount();
    for (int day = 0; day < grid.days().size(); ++day) {
        int online = 0;
        for (int vehicle = 0; vehicle < vehicles; ++vehicle) {
            online += grid.day(vehicle, day) != nullptr ? 1 : 0;
        }
        // Example: 3 of 4 vehicles reporting gives 75.0. A grid without vehicles gives 0 for every
        // day.
        rates.append(vehicles > 0 ? 100.0 * online / vehicles : 0);
    }
    return rates;
}

QList<std::optional<double>> DailyDistances(const ReportGridModel& grid, int vehicle)
{
    const auto mileageOf = [&](int day) -> std::optional<double> {
        const ReportDay* cell = grid.day(vehicle, day);
        // A mileage kept as text, or a null one, counts as no number.
        if (cell == nullptr || cell->mileage.typeId() != QMetaType::Double) {
            return std::nullopt;
        }
        return cell->mileage.toDouble();
    };
    QList<std::optional<double>> distances;
    std::optional<double> before;
    for (int day = 0; day < grid.days().size(); ++day) {
        const std::optional<double> mileage = mileageOf(day);
        // Example: 100.5 then 130.25 gives 29.75. The first day never has a value, and a day
        // without a number leaves both itself and the next day empty.
        distances.append(mileage && before ? std::optional<double>(*mileage - *before) : std::nullopt);
        before = mileage;
    }
    return distances;
}
