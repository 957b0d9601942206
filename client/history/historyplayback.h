#pragma once

#include <QObject>
#include <QTimer>

class GeoServices;
class HistoryTableModel;
class MapPageBridge;
class Prompter;
struct MapState;
struct MonitorFlags;
struct SysConfig;

// Replay of the history grid on the map: the replay mode, the nine replay buttons, the cursor
// and the timed step that shows one row after another through the live map call.
class HistoryPlayback final : public QObject {
    Q_OBJECT

public:
    enum class State { NoData, Ready, Playing, Paused };
    // The replay buttons by their tag.
    enum Tag {
        MoveToStart = 1,
        FastBack,
        StepBack,
        Start,
        Pause,
        Stop,
        StepForward,
        FastForward,
        MoveToEnd,
    };
    static const QString ReplayCaption;
    static const QString ReplayingCaption;

    HistoryPlayback(HistoryTableModel& grid, const SysConfig& config, MonitorFlags& flags, MapState& mapState, MapPageBridge& map,
                    GeoServices& geo, Prompter& prompter, QObject* parent = nullptr);

    State state() const { return m_state; }
    // The next row to play; may lie before the first row after a step back.
    int cursor() const { return m_cursor; }
    const QString& replayCaption() const { return m_replayCaption; }
    static bool Enabled(int tag, State state);
    QTimer& timer() { return m_timer; }

    // " 回  放 ": replay mode on with the chooser's vehicle as the active target, or off.
    void replayButton(const QString& chooserPlate);
    void press(int tag, const QString& chooserPlate);
    void doubleClick(int row);
    void PlaybackStep();
    // A query completed: the whole grid is the range.
    void completed(bool rows);
    // "清空"
    void clearGrid();
    // "回放间隔:" changed: the timer takes the new pace and keeps its on or off.
    void intervalChanged();

signals:
    void stateChanged();
    // The row the cursor moved to, for the grid's selection, "当前行:" and the progress.
    void cursorMoved(int row);

private:
    // An empty map with the custom points as their switch says.
    void clearMap();
    void MoveTo(int row);
    void setState(State state);
    void startPlaying(const QString& chooserPlate);
    void stepOnce();
    void showRow(int row);
    int jump() const;
    int interval() const;
    int lastRow() const;

    HistoryTableModel& m_grid;
    const SysConfig& m_config;
    MonitorFlags& m_flags;
    MapState& m_mapState;
    MapPageBridge& m_map;
    GeoServices& m_geo;
    Prompter& m_prompter;
    QTimer m_timer;
    State m_state = State::NoData;
    int m_cursor = 0;
    bool m_stepping = false;
    QString m_replayCaption;
};
