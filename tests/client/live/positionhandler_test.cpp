/*
 * Tests a position handler that turns GPS reports into the vehicle record, the vehicle's live
 * table row and lines queued for the map and address lookups, along with a live monitor that
 * follows vehicles. Every test feeds reports through the fixture's report(), which times each fix
 * against the fixture's clock, so moving the clock decides which refresh intervals have passed.
 * The handler works on the LiveFixture's registries, live table, config, flags, clock and queue,
 * plus the fixture's own mapState. The tests then read the table's cells, the record's position
 * and the queued lines.
 */
#include "datetimetext.h"
#include "livefixture.h"
#include "livemonitor.h"
#include "mapbridge.h"
#include "mapstate.h"
#include "linkrecords.h"
#include "positionhandler.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class PositionHandlerTest : public testing::Test, protected LiveFixture {
protected:
    // A report of vehicle id, gpsAge seconds before now.
    void report(int id, qint64 gpsAge, float speed = 30, float direction = 90)
    {
        TGpsData gps;
        gps.valid = true;
        gps.longitude = 113.123456789;
        gps.latitude = 23.5;
        gps.speed = speed;
        gps.direction = direction;
        // The fix is gpsAge seconds old by the fixture clock; a gpsAge of 3601 makes a fix more
        // than an hour old, which is what the offline test needs.
        gps.gpsTime = clock.now().addSecs(-gpsAge);
        // Status and detail are padded with spaces, and the refresh test expects them trimmed in
        // the row and in the queued lines.
        gps.statusText = QStringLiteral(" 正常 ");
        gps.detailText = QStringLiteral(" ACC开 ");
        // The trailing space on the terminal number checks that a padded number still finds the
        // vehicle, since the record's gpsTime is updated in the tests that follow.
        handler.OnRecvGps(car(id).terminalNumber + u' ', gps);
    }

    QString liveCell(int id, int column) const
    {
        // Rows are keyed by the vehicle id as text; FindRowByKey gives -1 for a vehicle that has
        // no row.
        return liveTable.cell(liveTable.FindRowByKey(QString::number(id)), column);
    }

    MapState mapState;
    // Members are built in declaration order, so mapState exists before the handler takes a
    // reference to it.
    PositionHandler handler{registries, liveTable, config, flags, clock, queued, mapState};
};

TEST(DirectionName, EightSectorsWithNorthAroundZero)
{
    // The cases sit on both sides of each sector edge: 22.9 is still 北 but 23 is 东北, 67 is 东北 but
    // 68 is 东, and 337 is 西北 but 338 is 北. Angles of 360 and above wrap, so 383 acts like 23 and
    // gives 东北. Negative angles give 北: -30 is not read as 330, which would be 西北.
    const std::pair<float, const char16_t*> cases[] = {
        {0, u"北"},    {22, u"北"},    {22.9f, u"北"}, {23, u"东北"}, {45, u"东北"}, {67, u"东北"}, {68, u"东"},
        {90, u"东"},   {135, u"东南"}, {180, u"南"},   {225, u"西南"}, {270, u"西"},  {315, u"西北"}, {337, u"西北"},
        {338, u"北"},  {359, u"北"},   {360, u"北"},   {383, u"东北"}, {-30, u"北"},  {-200, u"北"},
    };
    for (const auto& [direction, name] : cases) {
        EXPECT_EQ(DirectionName(direction), QString::fromUtf16(name)) << direction;
    }
}

// Nine reports 5 seconds apart, at seconds 0 to 40. The record takes every report, but the row is
// rewritten only every 20 seconds, at steps 0, 4 and 8.
TEST_F(PositionHandlerTest, RowFollowsTheRefreshIntervalAndTheRecordEveryReport)
{
    liveTable.AddToLiveTable(car(1));
    QStringList refreshedAt;
    for (int step = 0; step < 9; ++step) {
        report(1, 0);
        // The clock moves only after this check, so the Time cell shows the current time only when
        // this report rewrote the row.
        if (liveCell(1, LiveColumn::Time) == DateTimeText::formatDateTime(clock.now())) {
            refreshedAt << QString::number(step * 5);
        }
        EXPECT_EQ(car(1).position.gpsTime, clock.now());
        clock.advanceSeconds(5);
    }
    EXPECT_EQ(refreshedAt, (QStringList{u"0"_qs, u"20"_qs, u"40"_qs}));
    // The report interval is the gap between two successive fixes, 5 seconds here.
    EXPECT_EQ(car(1).position.reportInterval, 5);
    EXPECT_EQ(liveCell(1, LiveColumn::Interval), u"5秒"_qs);
    // Map lines with the position, the address ones with their own 45-second interval.
    EXPECT_EQ(queued.lines.filter(QRegularExpression(u"^map:"_qs)).size(), 3);
    // One address line, for the report at second 0; the next would be due at second 45, after the
    // last report at second 40.
    EXPECT_EQ(queued.lines.filter(QRegularExpression(u"^address:"_qs)).size(), 1);
}

// A first, fresh report at 30.9 km/h heading 100 degrees fills every column of the row.
TEST_F(PositionHandlerTest, RefreshWritesEveryColumnOfTheReport)
{
    liveTable.AddToLiveTable(car(2));
    report(2, 0, 30.9f, 100);
    EXPECT_EQ(liveCell(2, LiveColumn::SerialNumber), u"1"_qs);
    EXPECT_EQ(liveCell(2, LiveColumn::Plate), u"粤A00002"_qs);
    EXPECT_EQ(liveCell(2, LiveColumn::Correction), u"未纠偏"_qs);
    EXPECT_EQ(liveCell(2, LiveColumn::Status), u"正常"_qs);
    EXPECT_EQ(liveCell(2, LiveColumn::Detail), u"ACC开"_qs);
    // 113.123456789 is shown with six decimals and rounded, which gives 113.123457.
    EXPECT_EQ(liveCell(2, LiveColumn::Longitude), u"113.123457"_qs);
    EXPECT_EQ(liveCell(2, LiveColumn::Latitude), u"23.500000"_qs);
    // A speed of 30.9 is shown as 30, so the fraction is cut off rather than rounded.
    EXPECT_EQ(liveCell(2, LiveColumn::Speed), u"30"_qs);
    EXPECT_EQ(liveCell(2, LiveColumn::Moving), u"行驶"_qs);
    // With no earlier fix to measure against, the interval column shows 超出范围.
    EXPECT_EQ(liveCell(2, LiveColumn::Interval), u"超出范围"_qs);
    EXPECT_EQ(liveCell(2, LiveColumn::Precision), u"准确"_qs);
    EXPECT_EQ(liveCell(2, LiveColumn::Direction), u"东"_qs);
    // The status cell of a moving vehicle gets this background colour.
    EXPECT_EQ(liveTable.data(liveTable.index(0, LiveColumn::Status), Qt::BackgroundRole).value<QColor>(),
              QColor(0x8f, 0xeb, 0xf5));
    // The map line and the address line carry the same fields: plate, date, time, coordinates,
    // speed, trimmed status and detail, and direction name.
    EXPECT_EQ(queued.lines, (QStringList{u"map:粤A00002,2026-12-13,10:00:00,113.123457,23.500000,30,正常,ACC开,东,false,true,0,2"_qs,
                                         u"address:粤A00002,2026-12-13,10:00:00,113.123457,23.500000,30,正常,ACC开,东,false,true,0,2"_qs}));
}

TEST_F(PositionHandlerTest, OfflineAfterAnHourParkedBelowOneKilometrePerHour)
{
    liveTable.AddToLiveTable(car(1));
    liveTable.AddToLiveTable(car(2));
    // Car 1's fix is 3601 seconds old and moving at 50 km/h, yet it is marked 掉线. Car 2's fix is
    // exactly 3600 seconds old at 0.9 km/h and is marked 停车. So an age over 3600 seconds gives
    // offline whatever the speed, and a speed below 1 km/h gives parked.
    report(1, 3601, 50);
    report(2, 3600, 0.9f);
    EXPECT_EQ(liveCell(1, LiveColumn::Moving), u"掉线"_qs);
    EXPECT_EQ(liveCell(2, LiveColumn::Moving), u"停车"_qs);
    // The offline row gets no background colour.
    EXPECT_FALSE(liveTable.data(liveTable.index(0, 0), Qt::BackgroundRole).isValid());
}

TEST_F(PositionHandlerTest, RowColoursReadOnEveryBackground)
{
    liveTable.AddToLiveTable(car(1));
    const QModelIndex cell = liveTable.index(0, LiveColumn::Plate);
    EXPECT_FALSE(liveTable.data(cell, Qt::BackgroundRole).isValid());
    EXPECT_FALSE(liveTable.data(cell, Qt::ForegroundRole).isValid());

    // Followed, never reported, and the server finds the terminal offline: marked.
    liveTable.change(0, [](LiveRow& row) {
        row.commandState = u"终端不在线:[10:00:00]"_qs;
        row.terminalOffline = true;
    });
    EXPECT_EQ(liveTable.data(cell, Qt::BackgroundRole).value<QColor>(), LiveTableModel::OfflineColours.background);
    EXPECT_EQ(liveTable.data(cell, Qt::ForegroundRole).value<QColor>(), LiveTableModel::OfflineColours.foreground);

    report(1, 0, 30);
    EXPECT_EQ(liveCell(1, LiveColumn::Moving), LiveTableModel::MovingText);
    // Each pair is a moving background and the foreground expected on it: black on the light
    // colours and white on the dark blue, so the text stays readable.
    const std::pair<QColor, QColor> pairs[] = {
        {SettingsColour(u"$00F5EB8F"_qs, Qt::red), Qt::black},
        {QColor(0x10, 0x20, 0x60), Qt::white},
        {QColor(Qt::yellow), Qt::black},
    };
    for (const auto& [background, foreground] : pairs) {
        liveTable.setMovingColour(background);
        EXPECT_EQ(liveTable.data(cell, Qt::BackgroundRole).value<QColor>(), background);
        EXPECT_EQ(liveTable.data(cell, Qt::ForegroundRole).value<QColor>(), foreground) << background.name().toStdString();
    }
}

TEST_F(PositionHandlerTest, UnmonitoredVehiclesOnlyKeepTheirRecord)
{
    liveTable.AddToLiveTable(car(1));
    // Vehicle 3 has no live row, so only its record changes.
    report(3, 0);
    EXPECT_EQ(car(3).position.gpsTime, clock.now());
    // The last-gps-time index holds only vehicles that have a live row.
    EXPECT_FALSE(handler.activecar_lastgpstime_index.contains(3));
    EXPECT_TRUE(queued.lines.isEmpty());
    EXPECT_EQ(liveCell(1, LiveColumn::Time), QString());
}

TEST_F(PositionHandlerTest, ActiveTargetRefreshesOnEveryReport)
{
    liveTable.AddToLiveTable(car(1));
    // The active plate carries a leading space and still matches car 1.
    mapState.active_cart = u" 粤A00001"_qs;
    // Reports 5 seconds apart would refresh only once under the 20-second interval; the active
    // target refreshes on all three.
    for (int step = 0; step < 3; ++step) {
        report(1, 0);
        EXPECT_EQ(liveCell(1, LiveColumn::Time), DateTimeText::formatDateTime(clock.now()));
        clock.advanceSeconds(5);
    }
    EXPECT_EQ(queued.lines.size(), 3);
    EXPECT_TRUE(queued.lines.last().startsWith(u"active:粤A00001,"_qs));

    // With the map off no vehicle is the active target and nothing is handed on.
    config.ditu_on_off = u"关闭"_qs;
    queued.lines.clear();
    report(1, 0);
    EXPECT_TRUE(queued.lines.isEmpty());
}

TEST_F(PositionHandlerTest, NoRowMeansNothingQueued)
{
    liveTable.AddToLiveTable(car(1));
    // The vehicle was followed and then its row removed, so even as the active target it queues
    // nothing, but its record still takes the fix.
    liveTable.remove(0);
    mapState.active_cart = u"粤A00001"_qs;
    report(1, 0);
    EXPECT_TRUE(queued.lines.isEmpty());
    EXPECT_EQ(car(1).position.gpsTime, clock.now());
}

TEST_F(PositionHandlerTest, NothingMovesWhileTheListReloads)
{
    liveTable.AddToLiveTable(car(1));
    // While the list reloads, and also in replay mode, a report is dropped before it reaches the
    // record, so gpsTime stays invalid.
    flags.ListRefreshing = true;
    report(1, 0);
    EXPECT_FALSE(car(1).position.gpsTime.isValid());
    flags.ListRefreshing = false;
    flags.ReplayMode = true;
    report(1, 0);
    EXPECT_FALSE(car(1).position.gpsTime.isValid());
}

TEST_F(PositionHandlerTest, LiveRowsKeepTheirKeyAndLineNumbers)
{
    // Adding vehicle 2 a second time is ignored, which leaves two rows in insertion order, 2 then
    // 1.
    for (int id : {2, 1, 2}) {
        liveTable.AddToLiveTable(car(id));
    }
    EXPECT_EQ(liveTable.rowCount(), 2);
    EXPECT_EQ(liveTable.vehicleIdCells(), (QStringList{u"2"_qs, u"1"_qs}));
    EXPECT_EQ(car(1).monitoringState, MonitoringState::Monitored);
    EXPECT_EQ(liveTable.FindRowByKey(u"1"_qs), 1);
    EXPECT_EQ(liveTable.FindRowByKey(QString()), -1);
    // Removing row 0 moves vehicle 1 up to row 0, and vehicle 2's key is gone.
    liveTable.remove(0);
    EXPECT_EQ(liveTable.FindRowByKey(u"1"_qs), 0);
    EXPECT_EQ(liveTable.FindRowByKey(u"2"_qs), -1);
    for (int i = 0; i < 10; ++i) {
        liveTable.append({});
    }
    // Line numbers count from 1 and are padded to two digits: row 0 shows 01 and row 10 shows 11.
    EXPECT_EQ(liveTable.data(liveTable.index(0, LiveColumn::LineNumber)).toString(), u"01"_qs);
    EXPECT_EQ(liveTable.data(liveTable.index(10, LiveColumn::LineNumber)).toString(), u"11"_qs);
}

class LiveMonitorTest : public testing::Test, protected LiveFixture {
protected:
    // Records the plate passed to the map. The starting value "unset" tells a missing call apart
    // from a call with an empty plate.
    class ActiveTarget final : public MapBridge {
    public:
        void SetActiveVehicle(const QString& activePlate) override { plate = activePlate; }
        QString plate = u"unset"_qs;
    } map;
    LiveMonitor monitor{registries, liveTable, sent, map};
};

// Following from outside only shows the detail, sets the map's active vehicle, sends one roll call
// and adds a row. Following an existing row also rewrites the row from the record, which
// overwrites the stale owner name, and calls list, detail and panel in that order.
TEST_F(LiveMonitorTest, FollowingTakesTheVehicleIntoViewAndAsksForItsPosition)
{
    QStringList steps;
    monitor.ShowVehicleDetail = [&](const TCarInfo& car) { steps << u"detail "_qs + QString::number(car.vehicleId); };
    monitor.focusInVehicleList = [&](const TCarInfo& car) { steps << u"list "_qs + QString::number(car.vehicleId); };
    monitor.showVehicleListPanel = [&] { steps << u"panel"_qs; };
    monitor.FollowVehicle(car(2));
    EXPECT_EQ(steps, QStringList{u"detail 2"_qs});
    EXPECT_EQ(map.plate, car(2).plate);
    EXPECT_EQ(sent.lines, QStringList{u"2,1,13800000002,0,0"_qs});
    EXPECT_EQ(liveTable.rowCount(), 1);

    steps.clear();
    liveTable.change(0, [](LiveRow& row) { row.ownerName = u"stale"_qs; });
    monitor.followLiveRow(0);
    EXPECT_EQ(steps, (QStringList{u"list 2"_qs, u"detail 2"_qs, u"panel"_qs}));
    EXPECT_EQ(liveTable.cell(0, LiveColumn::OwnerName), u"Owner 2"_qs);
    monitor.clearActiveTarget();
    EXPECT_EQ(map.plate, QString());
}

TEST_F(LiveMonitorTest, PlateBoxMatchesEqualOrContainedPlates)
{
    // The plate search trims the text and ignores case, so " a00002 " finds only car 2. A part of
    // a plate matches every plate that contains it.
    EXPECT_EQ(registries.vehicles.FindCarsByPlatePart(u" a00002 "_qs), QList<TCarInfo*>{&car(2)});
    EXPECT_EQ(registries.vehicles.FindCarsByPlatePart(u"粤A0000"_qs).size(), 3);
    EXPECT_TRUE(registries.vehicles.FindCarsByPlatePart(u"B"_qs).isEmpty());
    EXPECT_EQ(PlateMatchCountText(3), u"共查询到:3条相关记录"_qs);
}

} // namespace
