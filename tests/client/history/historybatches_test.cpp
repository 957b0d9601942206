/*
 * Tests that batch actions over chosen grid rows (the replay flag, addresses, status text) run row
 * by row with events pumped between rows, end on BatchStop, ignore a second run of a batch that is
 * running, and do nothing while playback plays. SteppingWait stands in for the waits: it records
 * each timeout, answers the condition at once so no real time passes, and counts pumps, letting a
 * test act at a given pump. The fixture fills five rows and fakes address lookups, recording each
 * longitude asked for.
 */
#include "gbk.h"
#include "historybatches.h"
#include "historytablemodel.h"
#include "pumpwait.h"
#include "scriptedprompter.h"
#include "sysconfig.h"
#include "webgeoservices.h"

#include <gtest/gtest.h>

namespace {

// Lets a test act between two rows of a batch, as the window's events would.
class SteppingWait final : public PumpWait {
public:
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) override
    {
        // The recorded timeouts let a test check the pause a batch asks for between rows.
        waited << timeoutMs;
        return condition();
    }
    void pump() override
    {
        ++pumps;
        if (onPump) {
            // The running count is passed so a test can pick the moment to act by number.
            onPump(pumps);
        }
    }

    int pumps = 0;
    QList<int> waited;
    std::function<void(int pump)> onPump;
};

class HistoryBatchesTest : public testing::Test {
protected:
    void SetUp() override
    {
        QList<HistoryRow> rows;
        for (int i = 0; i < 5; ++i) {
            HistoryRow row;
            row.number = i + 1;
            // Seconds are zero-padded, so row 4 gets "08:00:04", the prefix the address test
            // expects.
            row.gpsTime = QStringLiteral("2026-12-13 08:00:%1").arg(i, 2, 10, QLatin1Char('0'));
            // The last digit of the longitude equals the row index, so the fake address of row 4
            // ends in "4号".
            row.longitude = QStringLiteral("113.2%1").arg(i);
            row.latitude = u"23.1"_qs;
            row.replay = u"是"_qs;
            rows << row;
        }
        grid.setRecords(rows);
        // lng.right(1) of "113.24" is "4", so each address can be traced to its row.
        geo.resolveOnAddressPage = [this](const QString& lng, const QString&) {
            asked << lng;
            return u"广东省广州市"_qs + lng.right(1) + u"号"_qs;
        };
    }

    // Reads one field, through the member pointer, from every row in grid order.
    QStringList column(QString HistoryRow::*field) const
    {
        QStringList values;
        for (const HistoryRow& row : grid.records()) {
            values << row.*field;
        }
        return values;
    }

    HistoryTableModel grid;
    SysConfig config;
    SteppingWait wait;
    WebGeoServices geo{config, wait};
    ScriptedPrompter prompter;
    HistoryBatches batches{grid, config, geo, wait, prompter};
    QStringList asked;
};

TEST_F(HistoryBatchesTest, ReplayFlagsOnTheSelectedRowsUntilStopped)
{
    // Rows are given out of order; only rows 1 and 3 change.
    batches.run(HistoryBatches::Batch::NoReplay, {3, 1});
    EXPECT_EQ(column(&HistoryRow::replay), (QStringList{u"是"_qs, u"否"_qs, u"是"_qs, u"否"_qs, u"是"_qs}));
    // pumps is never reset, so pump 4 counts the pumps of the first run too.
    wait.onPump = [this](int pump) {
        if (pump == 4) {
            batches.BatchStop();
        }
    };
    // The stop comes while events run before row 2, which is still done; row 4 is not.
    batches.run(HistoryBatches::Batch::NoReplay, {0, 2, 4});
    EXPECT_EQ(column(&HistoryRow::replay), (QStringList{u"否"_qs, u"否"_qs, u"否"_qs, u"否"_qs, u"是"_qs}));
    EXPECT_FALSE(batches.running());
}

TEST_F(HistoryBatchesTest, AddressesWithThePauseBetweenRowsAndNoSecondRunOfOneBatch)
{
    // At the first pump the address batch is running, and the nested run of the same batch must be
    // ignored: row 0 keeps an empty place and only two lookups happen.
    wait.onPump = [this](int pump) {
        if (pump == 1) {
            EXPECT_TRUE(batches.running());
            batches.run(HistoryBatches::Batch::Address, {0});
        }
    };
    batches.run(HistoryBatches::Batch::Address, {4, 2});
    // One prompt serves the whole batch, not one per row.
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().last().text, u"正在获取地址中,请稍等!"_qs);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(grid.record(4).place.left(11), u"[08:00:04]:"_qs);
    EXPECT_TRUE(grid.record(4).place.startsWith(u"[08:00:04]:广东省广州市"_qs));
    EXPECT_TRUE(grid.record(0).place.isEmpty());
    // The last two recorded waits are the 400 ms pause used by the address batch.
    EXPECT_EQ(wait.waited.mid(wait.waited.size() - 2), (QList<int>{400, 400}));
}

TEST_F(HistoryBatchesTest, StatusTextsDecodeAndEncodeInGbk)
{
    // Stores the GBK bytes of the text as Base64, the form decodeStatus reads.
    grid.change(2, [](HistoryRow& row) { row.userStatus = QString::fromLatin1(Gbk::encode(u"正常行驶"_qs).toBase64()); });
    batches.decodeStatus({2});
    EXPECT_EQ(grid.record(2).userStatus, u"正常行驶"_qs);
    batches.encodeStatus({2});
    EXPECT_EQ(grid.record(2).userStatus, u"1f2zo9DQyrs="_qs);

    // A stop ends the batch that ran, not the ones that follow.
    batches.BatchStop();
    batches.decodeStatus({2});
    EXPECT_EQ(grid.record(2).userStatus, u"正常行驶"_qs);
}

TEST_F(HistoryBatchesTest, NothingWhilePlaybackPlays)
{
    // With playing returning true, run leaves row 0 as it was.
    batches.playing = [] { return true; };
    batches.run(HistoryBatches::Batch::NoReplay, {0});
    EXPECT_EQ(grid.record(0).replay, u"是"_qs);
}

} // namespace
