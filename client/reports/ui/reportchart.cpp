/*
 * Draws the report grid's figures on one chart whose two axes are made once and reused: the bottom
 * axis takes the grid's days as MM-dd categories, the left one a value range. reload removes every
 * series, refills the categories, then draws either one bar set of daily online rates or one line
 * per chosen vehicle of daily distances, attaching each new series to both axes at the end. The
 * grid is held by reference and must outlive the chart.
 */
#include "reportchart.h"

#include "axisscale.h"
#include "reportfigures.h"
#include "reportgrid.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

// Days whose labels fit side by side.
constexpr qsizetype ReadableDays = 10;

} // namespace

ReportChart::ReportChart(const ReportGridModel& grid, QWidget* parent)
    : QChartView(parent)
    , m_grid(grid)
    , m_days(new QBarCategoryAxis)
    , m_values(new QValueAxis)
{
    setObjectName(QStringLiteral("ReportChart"));
    auto* chart = new QChart;
    chart->setMargins(QMargins(4, 2, 4, 2));
    chart->addAxis(m_days, Qt::AlignBottom);
    chart->addAxis(m_values, Qt::AlignLeft);
    m_values->setLabelFormat(QStringLiteral("%d"));
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(160);
    // A first draw with no chosen rows sets the axes up before any query.
    reload({});
}

void ReportChart::reload(const QList<int>& vehicles)
{
    chart()->removeAllSeries();
    QStringList categories;
    for (const QDate& day : m_grid.days()) {
        categories << day.toString(QStringLiteral("MM-dd"));
    }
    m_days->clear();
    m_days->append(categories);
    // A month of days only fits standing up.
    m_days->setLabelsAngle(categories.size() > ReadableDays ? -90 : 0);
    if (m_grid.kind() == ReportKind::Online) {
        drawOnlineRates();
    } else {
        drawDistances(vehicles);
    }
    // A series must be in the chart before attachAxis, so attaching runs after drawing; every
    // series gets both axes.
    for (QAbstractSeries* series : chart()->series()) {
        series->attachAxis(m_days);
        series->attachAxis(m_values);
    }
}

void ReportChart::drawOnlineRates()
{
    chart()->setTitle(QStringLiteral("每日在线率（%）"));
    chart()->legend()->hide();
    auto* rates = new QBarSet(QStringLiteral("在线率"));
    for (const double rate : OnlineRates(m_grid)) {
        rates->append(rate);
    }
    auto* series = new QBarSeries;
    series->append(rates);
    // Value labels on the bars only up to 10 days, the same limit as the upright axis labels.
    series->setLabelsVisible(m_grid.days().size() <= ReadableDays);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(3);
    chart()->addSeries(series);
    m_values->setRange(0, 100);
    m_values->setTickCount(6);
}

void ReportChart::drawDistances(QList<int> vehicles)
{
    chart()->setTitle(QStringLiteral("每日行驶里程"));
    chart()->legend()->show();
    if (vehicles.isEmpty()) {
        // With no rows chosen, the first FirstVehicles rows are drawn, fewer when the grid has
        // fewer.
        for (int row = 0; row < std::min(FirstVehicles, m_grid.vehicleCount()); ++row) {
            vehicles.append(row);
        }
    }
    // Both start at 0, so the value range always takes in 0, whether every distance is positive or
    // some are negative.
    double lowest = 0;
    double longest = 0;
    // Only the first MostVehicles chosen rows are drawn; the rest are dropped without notice.
    for (const int vehicle : vehicles.mid(0, MostVehicles)) {
        auto* series = new QLineSeries;
        // Column 1 holds the plate, which names the line in the legend.
        series->setName(m_grid.index(vehicle, 1).data().toString());
        series->setPointsVisible(true);
        const QList<std::optional<double>> distances = DailyDistances(m_grid, vehicle);
        // A day without a distance is left out of the line rather than drawn as 0; x is the day's
        // index, its position on the category axis.
        for (int day = 0; day < distances.size(); ++day) {
            if (distances[day]) {
                series->append(day, *distances[day]);
                lowest = std::min(lowest, *distances[day]);
                longest = std::max(longest, *distances[day]);
            }
        }
        chart()->addSeries(series);
    }
    // An odometer that slipped back goes below the line.
    const AxisScale scale = RoundScale(lowest * 1.1, std::max(10.0, longest * 1.1));
    m_values->setRange(scale.low, scale.high);
    m_values->setTickCount(scale.ticks);
}
