/*
 * Plots one point per history row, its number against its speed, and rebuilds the series and both
 * axis ranges whenever the grid model resets. A second two-point series draws the playback cursor
 * as a vertical line from zero to the top of the speed axis.
 */
#include "historyspeedchart.h"

#include "axisscale.h"
#include "historytablemodel.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

namespace {

// Headroom above the fastest row, and the scale of a track that never moved.
constexpr double Headroom = 1.1;
constexpr double LeastTop = 10;

} // namespace

HistorySpeedChart::HistorySpeedChart(HistoryTableModel& grid, QWidget* parent)
    : QChartView(parent)
    , m_grid(grid)
    , m_speeds(new QLineSeries)
    , m_cursor(new QLineSeries)
    , m_rows(new QValueAxis)
    , m_kmh(new QValueAxis)
{
    setObjectName(QStringLiteral("HistorySpeedChart"));
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 2, 4, 2));
    m_speeds->setName(QStringLiteral("速度"));
    m_cursor->setPen(QPen(QColor(0xD6, 0x3A, 0x2F), 2));
    chart->addSeries(m_speeds);
    chart->addSeries(m_cursor);
    m_rows->setLabelFormat(QStringLiteral("%d"));
    m_rows->setTitleText(QStringLiteral("序号"));
    m_kmh->setLabelFormat(QStringLiteral("%d"));
    m_kmh->setTitleText(QStringLiteral("速度"));
    chart->addAxis(m_rows, Qt::AlignBottom);
    chart->addAxis(m_kmh, Qt::AlignLeft);
    for (QLineSeries* series : {m_speeds, m_cursor}) {
        series->attachAxis(m_rows);
        series->attachAxis(m_kmh);
    }
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(110);
    connect(&m_grid, &QAbstractItemModel::modelReset, this, &HistorySpeedChart::reload);
    reload();
}

void HistorySpeedChart::reload()
{
    QList<QPointF> points;
    points.reserve(m_grid.rowCount());
    double fastest = 0;
    for (const HistoryRow& row : m_grid.records()) {
        // A speed that does not read as a number counts as 0.
        const double speed = row.speed.toDouble();
        fastest = qMax(fastest, speed);
        points.append({double(row.number), speed});
    }
    m_speeds->replace(points);
    // The old cursor line belongs to the previous rows.
    m_cursor->clear();
    // At least 2, so the axis never collapses for zero or one row.
    const AxisScale rows = RoundScale(1, qMax(2, int(points.size())), 8, 1);
    m_rows->setRange(rows.low, rows.high);
    m_rows->setTickCount(rows.ticks);
    // A fastest row at 80 asks for 0 to 88 before rounding; a track that never moved asks for 0 to
    // 10.
    const AxisScale speeds = RoundScale(0, qMax(LeastTop, fastest * Headroom));
    // Kept so that showCursor draws its line at full height.
    m_top = speeds.high;
    m_kmh->setRange(speeds.low, speeds.high);
    m_kmh->setTickCount(speeds.ticks);
}

void HistorySpeedChart::showCursor(int row)
{
    m_cursor->replace({QPointF(row + 1, 0), QPointF(row + 1, m_top)});
}
