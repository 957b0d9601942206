/*
 * Tests drive HistoryPlayback over a filled HistoryTableModel and read back what it did: the
 * buttons it enables, the map scripts kept by RecordingMapPage, the prompts of ScriptedPrompter
 * and the fields of MonitorFlags and MapState. The fixture wires every object the player needs and
 * loads ten rows, so each test starts in Ready. PlaybackStep is called by hand in place of the
 * timer, one row per call. A test first enters replay mode with replayButton, since Start is
 * refused outside it, and then moves the player between Playing, Paused and Ready with press and
 * doubleClick.
 */
#include "historyplayback.h"
#include "historytablemodel.h"
#include "mappagebridge.h"
#include "mapstate.h"
#include "monitorflags.h"
#include "pumpwait.h"
#include "recordingmappage.h"
#include "scriptedprompter.h"
#include "sysconfig.h"
#include "webgeoservices.h"

#include <gtest/gtest.h>

namespace {

using State = HistoryPlayback::State;

// Each state gets one character per tag, '1' where Enabled allows that button: with no data no tag
// is enabled, and each other state turns off exactly one tag, 6 in Ready, 5 in Playing and 4 in
// Paused.
TEST(HistoryPlayback, ButtonsFollowTheState)
{
    // Tags 1 to 9 by state: NoData, Ready, Playing, Paused.
    const char* expected[] = {"000000000", "111110111", "111011111", "111101111"};
    const State states[] = {State::NoData, State::Ready, State::Playing, State::Paused};
    for (int s = 0; s < 4; ++s) {
        QByteArray enabled;
        for (int tag = 1; tag <= 9; ++tag) {
            enabled += HistoryPlayback::Enabled(tag, states[s]) ? '1' : '0';
        }
        // Streaming s names the failing state by its index in states.
        EXPECT_EQ(enabled, QByteArray(expected[s])) << s;
    }
}

// Members are built in declaration order, and each one handed to a later constructor must come
// first: geo needs config and wait, map needs geo, and playback needs map and grid.
class HistoryPlaybackTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both history options are set before any rows load, so the player reads the same settings
        // in every test.
        config.history_jxdz_flag = u"关闭"_qs;
        config.history_autoxiuzheng = u"关闭"_qs;
        fill(10);
    }

    // Loads count rows numbered from 1, row i with GPS second i and longitude 113.2 followed by i;
    // indexes in skipped get 否 in the replay column, the rest 是. completed then tells the player
    // whether rows came, so fill(5, {1, 2}) leaves rows 0, 3 and 4 to draw and a Ready player.
    void fill(int count, const QList<int>& skipped = {})
    {
        QList<HistoryRow> rows;
        for (int i = 0; i < count; ++i) {
            HistoryRow row;
            row.number = i + 1;
            row.plate = u"粤a00017"_qs;
            // The second is padded to two digits, so row 6 reads 08:00:06 and drawn() can take the
            // single digit after 08:00:0; this holds only for rows 0 to 9.
            row.gpsTime = QStringLiteral("2026-12-13 08:00:%1").arg(i, 2, 10, QLatin1Char('0'));
            row.longitude = QStringLiteral("113.2%1").arg(i);
            row.latitude = u"23.1"_qs;
            row.speed = u"40"_qs;
            row.replay = skipped.contains(i) ? u"否"_qs : u"是"_qs;
            rows << row;
        }
        grid.setRecords(rows);
        playback.completed(count > 0);
    }

    // The rows drawn since the last call, by their GPS time's last digit.
    QString drawn()
    {
        // Only scripts after seen are read, and each one calling BeginMonitoring_new adds the
        // character 7 places after the 08:00:0 that follows the call; with row 0 drawn and then
        // row 6, the result is "06".
        QString rows;
        for (const QString& script : page.scripts.mid(seen)) {
            const qsizetype at = script.indexOf(u"BeginMonitoring_new(");
            if (at >= 0) {
                rows += script.mid(script.indexOf(u"08:00:0", at) + 7, 1);
            }
        }
        // Moving seen to the end makes the next call report only rows drawn after this one.
        seen = page.scripts.size();
        return rows;
    }

    // Counts recorded scripts equal to the whole text, so the clearing script must match exactly.
    qsizetype count(const QString& script) const { return page.scripts.count(script); }

    SysConfig config;
    MonitorFlags flags;
    MapState state;
    RecordingMapPage page;
    EventLoopWait wait;
    WebGeoServices geo{config, wait};
    ScriptedPrompter prompter;
    MapPageBridge map{config, state, page, wait, geo, prompter, u"/program"_qs};
    HistoryTableModel grid;
    HistoryPlayback playback{grid, config, flags, state, map, geo, prompter};
    // Index into page.scripts of the first script drawn() has not read yet.
    qsizetype seen = 0;
};

TEST_F(HistoryPlaybackTest, ButtonsNeedReplayMode)
{
    // Outside replay mode Start is refused with one prompt and the player stays Ready.
    playback.press(HistoryPlayback::Start, u"粤A00017"_qs);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().last().text, u"提示：未进入历史轨迹回放状态！"_qs);
    EXPECT_EQ(playback.state(), State::Ready);

    // The blanks and the lower-case letter are dropped: the active vehicle becomes 粤A00017, and
    // replay mode and its caption switch on.
    playback.replayButton(u" 粤a00017 "_qs);
    EXPECT_TRUE(flags.ReplayMode);
    EXPECT_EQ(playback.replayCaption(), HistoryPlayback::ReplayingCaption);
    EXPECT_EQ(state.active_cart, u"粤A00017"_qs);
    playback.press(HistoryPlayback::Start, u"粤A00017"_qs);
    // Playing: the replay button does nothing.
    playback.replayButton(u"粤A00017"_qs);
    EXPECT_TRUE(flags.ReplayMode);
    // Once stopped, the replay button leaves replay mode and its caption goes back.
    playback.press(HistoryPlayback::Stop, {});
    playback.replayButton(u"粤A00017"_qs);
    EXPECT_FALSE(flags.ReplayMode);
    EXPECT_EQ(playback.replayCaption(), HistoryPlayback::ReplayCaption);
}

TEST_F(HistoryPlaybackTest, PlaysRowByRowPassingOverTheUnmarkedOnes)
{
    // Replaces the ten rows with five, rows 1 and 2 marked 否; replay mode is entered with another
    // vehicle, and the plate given to Start, normalised, is the one that ends active.
    fill(5, {1, 2});
    playback.replayButton(u"粤A00099"_qs);
    playback.press(HistoryPlayback::Start, u"粤a00017"_qs);
    // Starting from Ready clears the map once.
    EXPECT_EQ(count(u"Map_ClearOverlays();"_qs), 1);
    // Counted after Start, so the check after the loop shows that the steps set no active vehicle.
    const qsizetype activeCalls = page.scripts.filter(u"SetActiveCar("_qs).size();
    QList<int> cursors;
    QObject::connect(&playback, &HistoryPlayback::cursorMoved, [&cursors](int row) { cursors << row; });
    QString perTick;
    // Six steps for five rows: steps one to five move the cursor to rows 0 to 4, drawing only rows
    // 0, 3 and 4, and the sixth finds no row, sets Ready and stops the timer without a cursor
    // signal, giving "x--xx-" and five cursors.
    for (int tick = 0; tick < 6; ++tick) {
        playback.PlaybackStep();
        perTick += drawn().isEmpty() ? u'-' : u'x';
    }
    // One row per tick, the unmarked ones without drawing; the sixth tick finds the end.
    EXPECT_EQ(perTick, u"x--xx-"_qs);
    EXPECT_EQ(cursors, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(playback.state(), State::Ready);
    EXPECT_FALSE(playback.timer().isActive());
    // The chooser's vehicle became the active target once, when playing started.
    EXPECT_EQ(page.scripts.filter(u"SetActiveCar("_qs).size(), activeCalls);
    EXPECT_EQ(state.active_cart, u"粤A00017"_qs);
    // A drawn row gets its correction column filled, here with 未纠偏.
    EXPECT_EQ(grid.record(3).correction, u"未纠偏"_qs);
}

TEST_F(HistoryPlaybackTest, SteppingBackBeforeTheRangeStopsThenStartResumesThenRestarts)
{
    playback.replayButton(u"粤A00017"_qs);
    playback.press(HistoryPlayback::Start, u"粤A00017"_qs);
    playback.PlaybackStep();
    EXPECT_EQ(drawn().right(1), u"0"_qs);
    // StepBack after drawing row 0 leaves the cursor at -1, before the first row, pauses, stops
    // the timer and draws nothing.
    playback.press(HistoryPlayback::StepBack, {});
    EXPECT_EQ(playback.cursor(), -1);
    EXPECT_EQ(playback.state(), State::Paused);
    EXPECT_FALSE(playback.timer().isActive());
    EXPECT_TRUE(drawn().isEmpty());

    // Resuming keeps the map and stops again at once.
    playback.press(HistoryPlayback::Start, u"粤A00017"_qs);
    EXPECT_EQ(count(u"Map_ClearOverlays();"_qs), 1);
    EXPECT_EQ(playback.state(), State::Playing);
    // With the cursor before the range, the first step after resuming ends playback at once.
    playback.PlaybackStep();
    EXPECT_EQ(playback.state(), State::Ready);
    // From Ready it starts over from the first row with a cleared map.
    playback.press(HistoryPlayback::Start, u"粤A00017"_qs);
    EXPECT_EQ(count(u"Map_ClearOverlays();"_qs), 2);
    playback.PlaybackStep();
    EXPECT_EQ(drawn(), u"0"_qs);
}

// Back to live monitoring, the replayed trail leaves the map.
TEST_F(HistoryPlaybackTest, LeavingReplayClearsTheMap)
{
    playback.replayButton(u"粤A00017"_qs);
    playback.press(HistoryPlayback::Start, u"粤A00017"_qs);
    playback.PlaybackStep();
    // Stop alone clears nothing more; leaving replay mode is what clears the map the second time.
    playback.press(HistoryPlayback::Stop, {});
    EXPECT_EQ(count(u"Map_ClearOverlays();"_qs), 1);
    playback.replayButton(u"粤A00017"_qs);
    EXPECT_FALSE(flags.ReplayMode);
    EXPECT_EQ(count(u"Map_ClearOverlays();"_qs), 2);
}

// A double click while playing pauses there; "开始" goes on from the clicked row, the map kept.
TEST_F(HistoryPlaybackTest, ADoubleClickWhilePlayingPausesAtTheClickedRow)
{
    playback.replayButton(u"粤A00017"_qs);
    playback.press(HistoryPlayback::Start, u"粤A00017"_qs);
    playback.PlaybackStep();
    // The double click comes while Playing, after row 0 was drawn, and moves the cursor to row 6.
    playback.doubleClick(6);
    EXPECT_EQ(playback.state(), State::Paused);
    EXPECT_FALSE(playback.timer().isActive());
    playback.press(HistoryPlayback::Start, u"粤A00017"_qs);
    EXPECT_EQ(count(u"Map_ClearOverlays();"_qs), 1);
    playback.PlaybackStep();
    // Row 0 from the first step and row 6 after resuming are read together, because drawn() was
    // not called between them.
    EXPECT_EQ(drawn(), u"06"_qs);
}

TEST_F(HistoryPlaybackTest, JumpsMoveTheCursorByTheFractionOfTheRange)
{
    playback.replayButton(u"粤A00017"_qs);
    // With 25 and ten rows, the jump from row 3 ends at row 5.
    config.history_tiaoshu = u"25"_qs;
    // Outside Playing, a double click pauses at the clicked row.
    playback.doubleClick(3);
    EXPECT_EQ(playback.state(), State::Paused);
    playback.press(HistoryPlayback::FastForward, {});
    EXPECT_EQ(playback.cursor(), 5);
    // With 0 a jump back still moves two rows, 5 to 3, and the next two stop at row 0 rather than
    // going below it.
    config.history_tiaoshu = u"0"_qs;
    playback.press(HistoryPlayback::FastBack, {});
    EXPECT_EQ(playback.cursor(), 3);
    playback.press(HistoryPlayback::FastBack, {});
    playback.press(HistoryPlayback::FastBack, {});
    EXPECT_EQ(playback.cursor(), 0);
    // MoveToEnd puts the cursor on row 9, the last, and a jump forward from there stays put.
    playback.press(HistoryPlayback::MoveToEnd, {});
    EXPECT_EQ(playback.cursor(), 9);
    playback.press(HistoryPlayback::FastForward, {});
    EXPECT_EQ(playback.cursor(), 9);
    // Moving draws nothing; a step forward draws the row at the cursor.
    EXPECT_TRUE(drawn().isEmpty());
    // StepForward draws the row under the cursor, 9, then moves the cursor one past the last row
    // to 10, staying Paused.
    playback.press(HistoryPlayback::StepForward, {});
    EXPECT_EQ(drawn(), u"9"_qs);
    EXPECT_EQ(playback.cursor(), 10);
    EXPECT_EQ(playback.state(), State::Paused);
}

TEST_F(HistoryPlaybackTest, ClearingAndEmptyQueries)
{
    playback.replayButton(u"粤A00017"_qs);
    playback.press(HistoryPlayback::Start, u"粤A00017"_qs);
    // While Playing the grid is kept; after Pause it is emptied and the player goes back to Ready.
    playback.clearGrid();
    EXPECT_EQ(grid.rowCount(), 10);
    playback.press(HistoryPlayback::Pause, {});
    playback.clearGrid();
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(playback.state(), State::Ready);
    // completed(false), a query with no rows, sets NoData.
    playback.completed(false);
    EXPECT_EQ(playback.state(), State::NoData);
}

} // namespace
