/*
 * Drives the replay of the history grid's rows on the map. A QTimer calls PlaybackStep on each
 * tick. Each tick moves the cursor to the current row, draws that row through showRow when its
 * replay column reads "是", and advances the cursor. press dispatches the nine button tags and
 * works only after replayButton has switched MonitorFlags::ReplayMode on. The State value decides
 * which buttons Enabled allows, and whether Start keeps the cursor (Paused) or clears the map and
 * rewinds. completed and clearGrid set the state after a query or a clear. stateChanged and
 * cursorMoved tell the view.
 */
#include "historyplayback.h"

#include "addressstep.h"
#include "historytablemodel.h"
#include "mappagebridge.h"
#include "mapstate.h"
#include "monitorflags.h"
#include "prompter.h"
#include "sysconfig.h"
#include "textutil.h"

const QString HistoryPlayback::ReplayCaption = QStringLiteral(" 回  放 ");
const QString HistoryPlayback::ReplayingCaption = QStringLiteral("正在回放");

HistoryPlayback::HistoryPlayback(HistoryTableModel& grid, const SysConfig& config, MonitorFlags& flags, MapState& mapState,
                                 MapPageBridge& map, GeoServices& geo, Prompter& prompter, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_config(config)
    , m_flags(flags)
    , m_mapState(mapState)
    , m_map(map)
    , m_geo(geo)
    , m_prompter(prompter)
    , m_replayCaption(ReplayCaption)
{
    // The pace is read from the config once here; intervalChanged and PlaybackStep pick up later
    // changes.
    m_timer.setInterval(interval());
    connect(&m_timer, &QTimer::timeout, this, &HistoryPlayback::PlaybackStep);
}

// NoData disables every tag. In the other states only the tag that would repeat the current state
// is off: Stop when Ready, Start when Playing, Pause when Paused.
bool HistoryPlayback::Enabled(int tag, State state)
{
    switch (state) {
    case State::NoData:
        return false;
    case State::Ready:
        return tag != Stop;
    case State::Playing:
        return tag != Start;
    case State::Paused:
        return tag != Pause;
    }
    return false;
}

void HistoryPlayback::replayButton(const QString& chooserPlate)
{
    // While the timer plays, the mode cannot be dropped from under the running playback.
    if (m_state == State::Playing) {
        return;
    }
    // The caption doubles as the mode switch: any caption other than ReplayCaption means replay
    // mode is on, so this branch turns it off.
    if (m_replayCaption != ReplayCaption) {
        m_flags.ReplayMode = false;
        m_replayCaption = ReplayCaption;
        // The replayed trail would stay on the live map, joined to the next live fix.
        clearMap();
    } else {
        m_map.SetActiveVehicle(TrimText(chooserPlate).toUpper());
        m_flags.ReplayMode = true;
        m_replayCaption = ReplayingCaption;
    }
    emit stateChanged();
}

void HistoryPlayback::press(int tag, const QString& chooserPlate)
{
    // Every replay button needs replay mode; without it only the prompt shows.
    if (!m_flags.ReplayMode) {
        m_prompter.messageBox(QStringLiteral("提示：未进入历史轨迹回放状态！"), QStringLiteral("提示"), PromptIcon::Information,
                              PromptButtons::Ok);
        return;
    }
    switch (tag) {
    case MoveToStart:
        MoveTo(0);
        break;
    case FastBack:
        // Jumps back by jump() rows, clamped at the first row; for example, cursor 30 with a jump
        // of 20 lands on row 10.
        MoveTo(qMax(0, m_cursor - jump()));
        break;
    case StepBack:
        // The cursor points one past the last row shown, because PlaybackStep increments it after
        // showing. Going back two and stepping once therefore shows the row before the last shown
        // one. From cursor 0 or 1 the cursor falls below the first row, and the step shows
        // nothing.
        m_cursor -= 2;
        stepOnce();
        break;
    case Start:
        startPlaying(chooserPlate);
        break;
    case Pause:
        setState(State::Paused);
        m_timer.stop();
        break;
    case Stop:
        setState(State::Ready);
        m_timer.stop();
        break;
    case StepForward:
        stepOnce();
        break;
    case FastForward:
        // On an empty grid lastRow is -1, so MoveTo refuses the target.
        MoveTo(qMin(lastRow(), m_cursor + jump()));
        break;
    case MoveToEnd:
        MoveTo(lastRow());
        break;
    }
}

void HistoryPlayback::stepOnce()
{
    // PlaybackStep does nothing outside Playing, so one tick runs inside a brief Playing state. It
    // ends Paused, so a later Start continues from the cursor.
    m_timer.stop();
    setState(State::Playing);
    PlaybackStep();
    setState(State::Paused);
}

void HistoryPlayback::startPlaying(const QString& chooserPlate)
{
    const QString plate = TrimText(chooserPlate).toUpper();
    // The map's active vehicle changes only when the plate differs from the one MapState records.
    if (plate != m_mapState.active_cart) {
        m_map.SetActiveVehicle(plate);
    }
    m_timer.start(interval());
    // From Paused the cursor and the drawn trail are kept, so playback resumes; from any other
    // state it starts at row 0 on an empty map.
    if (m_state != State::Paused) {
        clearMap();
        m_cursor = 0;
    }
    setState(State::Playing);
}

void HistoryPlayback::clearMap()
{
    // The map page is waited for before the clearing script runs in it. Overlays go by script,
    // markers through the bridge, and custom points return only when marker_showflag is on and the
    // hook is set.
    m_map.WaitMapPageReady(false);
    m_map.RunMapScript(QStringLiteral("Map_ClearOverlays();"));
    m_map.ClearMarkers();
    if (m_config.isOn(&SysConfig::marker_showflag) && m_map.hooks.LoadCustomPoints) {
        m_map.hooks.LoadCustomPoints();
    }
}

void HistoryPlayback::doubleClick(int row)
{
    if (!m_flags.ReplayMode || row < 0) {
        return;
    }
    // A pause like "暂停"'s: with the timer left running its next tick would end the playback,
    // and "开始" would start over from the first row instead of going on from this one.
    setState(State::Paused);
    m_timer.stop();
    MoveTo(row);
}

void HistoryPlayback::PlaybackStep()
{
    // A nested call while a step is still running returns at once, so one step cannot start inside
    // another.
    if (m_stepping) {
        return;
    }
    m_stepping = true;
    // Playback ends when the state is not Playing or the cursor has left 0..lastRow. For example,
    // after the last of 50 rows the cursor is 50, beyond 49, so this tick sets Ready and stops the
    // timer; NoData stays NoData.
    if (m_state != State::Playing || m_cursor < 0 || m_cursor > lastRow()) {
        setState(m_state == State::NoData ? State::NoData : State::Ready);
        m_timer.stop();
        m_stepping = false;
        return;
    }
    // A changed interval setting takes effect here by restarting the timer at the new pace.
    if (m_timer.interval() != interval()) {
        m_timer.start(interval());
    }
    const int row = m_cursor;
    MoveTo(row);
    // Every row moves the cursor and the selection, but only rows whose replay column trims to "是"
    // are drawn on the map.
    if (TrimText(m_grid.record(row).replay) == u"是") {
        showRow(row);
    }
    ++m_cursor;
    m_stepping = false;
}

void HistoryPlayback::showRow(int row)
{
    // A copy of the row, so the grid writes below do not change the values sent to the map and the
    // address lookup.
    const HistoryRow record = m_grid.record(row);
    const QString plate = record.plate.toUpper();
    if (plate != m_mapState.active_cart) {
        m_map.SetActiveVehicle(plate);
    }
    // The map call returns the correction text, given the history_autoxiuzheng switch; an empty
    // answer is stored as "未纠偏".
    const QString corrected = m_map.ShowVehicleOnMap({plate, record.gpsTime, record.longitude, record.latitude, record.speed,
                                                      record.gpsState, record.userStatus, QStringLiteral("false"), record.direction},
                                                     m_config.isOn(&SysConfig::history_autoxiuzheng));
    if (row < m_grid.rowCount()) {
        m_grid.change(row, [&corrected](HistoryRow& changed) { changed.correction = corrected.isEmpty() ? u"未纠偏"_qs : corrected; });
    }
    // With history_jxdz_flag on, the fix's address is looked up; an empty answer leaves the place
    // column unchanged.
    if (m_config.isOn(&SysConfig::history_jxdz_flag)) {
        const QString address = AddressForFix(m_geo, record.longitude, record.latitude, record.gpsTime);
        if (!address.isEmpty() && row < m_grid.rowCount()) {
            m_grid.change(row, [&address](HistoryRow& changed) { changed.place = address; });
        }
    }
}

void HistoryPlayback::completed(bool rows)
{
    // A new result always restarts from the first row; with no rows, NoData disables every button.
    m_cursor = 0;
    setState(rows ? State::Ready : State::NoData);
}

void HistoryPlayback::clearGrid()
{
    // A clear is refused while playing, so the timer never steps through a grid that was emptied
    // under it.
    if (m_state == State::Playing) {
        return;
    }
    m_grid.clear();
    m_timer.stop();
    setState(State::Ready);
}

void HistoryPlayback::intervalChanged()
{
    // Only a timer that was running is restarted, so a paused or stopped playback stays still at
    // the new interval.
    const bool running = m_timer.isActive();
    m_timer.stop();
    m_timer.setInterval(interval());
    if (running) {
        m_timer.start();
    }
}

void HistoryPlayback::MoveTo(int row)
{
    // Rows outside 0..lastRow, and any row in NoData, are ignored, so cursorMoved only carries
    // rows that exist.
    if (m_state == State::NoData || row < 0 || row > lastRow()) {
        return;
    }
    m_cursor = row;
    emit cursorMoved(row);
}

void HistoryPlayback::setState(State state)
{
    // stateChanged fires only on a real change, so repeated calls with the same state stay silent.
    if (state != m_state) {
        m_state = state;
        emit stateChanged();
    }
}

int HistoryPlayback::jump() const
{
    // history_tiaoshu is a percent of the row count, with 0 meaning 20%, and the result is
    // truncated. For example, 250 rows at 0 jump 50 rows and at 10 jump 25, while 4 rows at 20%
    // give 0.8, so 0.
    const double percent = m_config.decimalOf(&SysConfig::history_tiaoshu);
    const double fraction = percent == 0 ? 0.2 : percent / 100;
    return int(double(m_grid.rowCount()) * fraction);
}

int HistoryPlayback::interval() const
{
    // The setting is truncated to whole milliseconds and floored at 1, so a zero or negative value
    // never gives a zero-interval timer.
    return qMax(1, int(m_config.decimalOf(&SysConfig::history_huifangjg)));
}

int HistoryPlayback::lastRow() const
{
    // The result is -1 on an empty grid, which every range check treats as having no valid row.
    return m_grid.rowCount() - 1;
}
