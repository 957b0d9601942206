#pragma once

#include <QChartView>

class QBarCategoryAxis;
class QValueAxis;
class ReportGridModel;

// The report's figures as a picture: the online rate of each day, or how far each chosen vehicle
// went each day.
class ReportChart final : public QChartView {
    Q_OBJECT

public:
    // Vehicles drawn at most, and drawn when none is chosen.
    static constexpr int MostVehicles = 10;
    static constexpr int FirstVehicles = 5;

    explicit ReportChart(const ReportGridModel& grid, QWidget* parent = nullptr);

    // Draws the grid's figures anew; vehicles: the rows to draw for the mileage report.
    void reload(const QList<int>& vehicles);

private:
    void drawOnlineRates();
    void drawDistances(QList<int> vehicles);

    const ReportGridModel& m_grid;
    QBarCategoryAxis* m_days;
    QValueAxis* m_values;
};
