#pragma once

#include <QWidget>

#include <functional>

class Clock;
class GridView;
class HistoryBatches;
class HistoryPlayback;
class HistoryQuery;
class HistorySpeedChart;
class HistoryStatusLog;
class HistoryTableModel;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimeEdit;
class QToolButton;
class Registries;
struct SysConfig;
struct TCarInfo;

// The "历史记录" tab: the query bar, the history options and the history grid.
class HistoryPanel final : public QWidget {
    Q_OBJECT

public:
    // What the tab shows and drives.
    struct Parts {
        HistoryQuery& query;
        HistoryTableModel& grid;
        HistoryStatusLog& log;
        HistoryBatches& batches;
        HistoryPlayback& playback;
    };

    HistoryPanel(Parts parts, SysConfig& config, const Registries& registries, const Clock& clock, QWidget* parent = nullptr);

    GridView& view() const { return *m_view; }
    // "清空" ends the grid's menu, after the commands every grid shares.
    void addClearEntry();
    // Users of type 2 and above query tracks only.
    void setRecordQueriesAllowed(bool allowed);
    // Puts the vehicle into the chooser as if it had been picked there, with a query type (-1:
    // a track type, the current one when it is one).
    void prepareQuery(const TCarInfo& car, int queryType);

    // The plate in "查询车辆:", which replay shows.
    QString chooserPlate() const;

    // The chooser's pick: show the vehicle in the vehicle list and its details.
    std::function<void(const TCarInfo&)> vehicleChosen;

private:
    QWidget* queryBar();
    QWidget* replayBar();
    void addRowMenu();
    void showPlaybackState();
    void showCursor(int row);
    void searchChooser();
    void choose(int vehicleNumber);
    void startQuery();
    void showStatus();

    HistoryQuery& m_query;
    HistoryTableModel& m_grid;
    HistoryStatusLog& m_log;
    HistoryBatches& m_batches;
    HistoryPlayback& m_playback;
    SysConfig& m_config;
    const Registries& m_registries;
    const Clock& m_clock;
    QComboBox* m_chooser;
    QComboBox* m_type;
    QDateEdit* m_startDate;
    QTimeEdit* m_startTime;
    QDateEdit* m_endDate;
    QTimeEdit* m_endTime;
    QPushButton* m_queryButton;
    QProgressBar* m_progress;
    QComboBox* m_status;
    QPushButton* m_replayButton;
    QList<QToolButton*> m_replayButtons;
    QLineEdit* m_currentRow;
    GridView* m_view;
    HistorySpeedChart* m_chart;
};
