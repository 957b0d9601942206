#pragma once

#include <QList>

#include <optional>

class ReportGridModel;

// What the report charts draw, read from a filled grid.

// For each day, the share of the grid's vehicles with a report that day, in percent.
QList<double> OnlineRates(const ReportGridModel& grid);

// For each day, how far the vehicle went: its mileage less the one of the day before; nothing
// where either day has no number.
QList<std::optional<double>> DailyDistances(const ReportGridModel& grid, int vehicle);
