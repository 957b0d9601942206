#pragma once

#include <QChartView>

class HistoryTableModel;
class QLineSeries;
class QValueAxis;

// The speeds of the history rows over their row numbers, with a line at the row playback shows.
class HistorySpeedChart final : public QChartView {
    Q_OBJECT

public:
    explicit HistorySpeedChart(HistoryTableModel& grid, QWidget* parent = nullptr);

    void showCursor(int row);

private:
    void reload();

    HistoryTableModel& m_grid;
    QLineSeries* m_speeds;
    QLineSeries* m_cursor;
    QValueAxis* m_rows;
    QValueAxis* m_kmh;
    double m_top = 0;
};
