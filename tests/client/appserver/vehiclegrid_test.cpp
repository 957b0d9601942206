/*
 * Tests VehicleGridModel over a registry of three vehicles numbered 101 to 103, whose text fields
 * end in the row's number. Each test builds the grid with a show set parsed from field numbers,
 * reads cells by field through columnOfField and checks the result. The tests cover header names,
 * which fields get written, flag columns shown as check boxes with an alert background, refreshing
 * one row by vehicle number and an empty registry.
 */
#include "registries.h"
#include "sysconfig.h"
#include "vehiclegrid.h"

#include <gtest/gtest.h>

namespace {

class VehicleGridTest : public testing::Test {
protected:
    VehicleGridTest()
        : grid(config)
    {
        for (int id = 1; id <= 3; ++id) {
            auto car = std::make_unique<TCarInfo>();
            // Vehicle numbers start at 101 while rows keep insertion order, so the last row holds
            // vehicle 103 but a serial of 3.
            car->vehicleId = 100 + id;
            car->plate = QStringLiteral("粤B%1").arg(id);
            car->vehicleName = QStringLiteral("车%1").arg(id);
            car->driver = QStringLiteral("司机%1").arg(id);
            car->groupLevel3 = QStringLiteral("三级%1").arg(id);
            car->terminalNumber = QStringLiteral("1380000000%1").arg(id);
            registries.AddVehicle(std::move(car), QStringLiteral("1380000000%1").arg(id));
        }
    }

    // Maps a field number to its grid column, so tests can name fields without knowing the column
    // layout.
    QString cell(int row, int field) const { return grid.cell(row, VehicleGridModel::columnOfField(field)); }

    SysConfig config;
    Registries registries;
    // Members are built in declaration order, so config already exists when the constructor passes
    // it to grid.
    VehicleGridModel grid;
};

TEST_F(VehicleGridTest, ColumnsAreNamedAndWrittenByTheShownSet)
{
    QList<int> percents;
    // The callback gathers progress reports, and the last one must be 100.
    grid.BuildVehicleGrid(registries.vehicles, ParseShowSet(u"2,11,32"), [&percents](int percent) { percents << percent; });
    EXPECT_EQ(percents.last(), 100);
    // The column count is 34 whatever the set. The UserRole header names count from 1, and field
    // 26, for example, lands on the column named Column28.
    ASSERT_EQ(grid.columnCount(), 34);
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal, Qt::UserRole).toString(), u"car_gridTableView1Column1"_qs);
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), u"序号"_qs);
    EXPECT_EQ(grid.headerData(34 - 1, Qt::Horizontal, Qt::UserRole).toString(), u"car_gridTableView1Column34"_qs);
    EXPECT_EQ(grid.headerData(VehicleGridModel::columnOfField(26), Qt::Horizontal, Qt::UserRole).toString(),
              u"car_gridTableView1Column28"_qs);
    EXPECT_EQ(grid.headerData(VehicleGridModel::columnOfField(1), Qt::Horizontal).toString(), FieldCaption(1));

    ASSERT_EQ(grid.rowCount(), 3);
    // Column 0 is the row's serial number counted from 1, which is not the vehicle number.
    EXPECT_EQ(grid.cell(2, 0), u"3"_qs);
    // The vehicle number and the plate whatever the set; the shown fields; nothing else, even
    // though the view may show their columns.
    EXPECT_EQ(cell(2, 0), u"103"_qs);
    EXPECT_EQ(grid.index(2, 1).data().metaType().id(), QMetaType::Int);
    EXPECT_EQ(cell(2, 1), u"粤B3"_qs);
    EXPECT_EQ(cell(2, 2), u"车3"_qs);
    EXPECT_EQ(cell(2, 11), u"司机3"_qs);
    EXPECT_EQ(cell(2, 32), u"三级3"_qs);
    // Field 16 is not in the set, so its cell is empty and the model reports the column as not
    // written.
    EXPECT_EQ(cell(2, 16), QString());
    EXPECT_FALSE(grid.isWritten(VehicleGridModel::columnOfField(16)));
    EXPECT_TRUE(grid.isWritten(VehicleGridModel::columnOfField(1)));

    // Rebuilding with only field 16 clears field 2, which the previous set had written.
    grid.BuildVehicleGrid(registries.vehicles, ParseShowSet(u"16"));
    EXPECT_EQ(cell(0, 16), u"13800000001"_qs);
    EXPECT_EQ(cell(0, 2), QString());
}

TEST_F(VehicleGridTest, FlagsAreCheckBoxesAndSwitchedOnOnesMarkTheirRow)
{
    // Each case pairs a field with the config switch for its reminder and the car flag that marks
    // it due.
    struct Case {
        int field;
        int SysConfig::*flag;
        int TCarInfo::*due;
    };
    const Case cases[] = {
        {25, &SysConfig::FWDQ_days_flag, &TCarInfo::serviceExpiryFlag},
        {26, &SysConfig::NJ_days_flag, &TCarInfo::inspectionDueFlag},
        {27, &SysConfig::WH_days_flag, &TCarInfo::maintenanceDueFlag},
        {28, &SysConfig::BYLC_flag, &TCarInfo::maintenanceMileageFlag},
    };
    for (const Case& due : cases) {
        SCOPED_TRACE(due.field);
        // Every switch and every car flag is reset on each pass, so exactly one flag is set on one
        // car.
        config.FWDQ_days_flag = config.NJ_days_flag = config.WH_days_flag = config.BYLC_flag = 1;
        for (qsizetype i = 0; i < registries.vehicles.size(); ++i) {
            TCarInfo& car = *registries.vehicles.at(i);
            car.serviceExpiryFlag = car.inspectionDueFlag = car.maintenanceDueFlag = car.maintenanceMileageFlag = 0;
        }
        registries.vehicles.at(1)->*due.due = 1;
        grid.BuildVehicleGrid(registries.vehicles, ParseShowSet(u"25,26,27,28"));
        const QModelIndex flag = grid.index(1, VehicleGridModel::columnOfField(due.field));
        EXPECT_EQ(flag.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        EXPECT_EQ(grid.index(0, VehicleGridModel::columnOfField(due.field)).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                  Qt::Unchecked);
        // Only the due car's row gets the alert background in column 5.
        EXPECT_EQ(grid.index(1, 5).data(Qt::BackgroundRole).value<QColor>(), VehicleGridModel::AlertColours.background);
        EXPECT_FALSE(grid.index(0, 5).data(Qt::BackgroundRole).isValid());

        // Switching the reminder off without rebuilding removes the colour, so the background
        // follows the live config.
        config.*due.flag = 0;
        EXPECT_FALSE(grid.index(1, 5).data(Qt::BackgroundRole).isValid()) << "its reminder is off";
        config.*due.flag = 1;
        grid.BuildVehicleGrid(registries.vehicles, ShowSet());
        EXPECT_FALSE(grid.index(1, 5).data(Qt::BackgroundRole).isValid()) << "a flag not written marks nothing";
    }
}

TEST_F(VehicleGridTest, RefreshRewritesTheRowOfTheNumberFromTheRegistry)
{
    grid.BuildVehicleGrid(registries.vehicles, ParseShowSet(u"2"));
    TCarInfo& car = *registries.vehicles.at(1);
    car.vehicleName = u"新名字"_qs;
    int repainted = -1;
    // Only the top-left index is read, to record which row was repainted.
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, [&repainted](const QModelIndex& topLeft) { repainted = topLeft.row(); });
    // The number is given with surrounding spaces and still matches vehicle 102 in row 1.
    grid.RefreshVehicleRow(registries.vehicles, u" 102 "_qs, 1);
    EXPECT_EQ(repainted, 1);
    EXPECT_EQ(cell(1, 2), u"新名字"_qs);

    repainted = -1;
    // Neither an unknown number nor 7 as the last argument emits dataChanged.
    grid.RefreshVehicleRow(registries.vehicles, u"999"_qs, 1);
    grid.RefreshVehicleRow(registries.vehicles, u"102"_qs, 7);
    EXPECT_EQ(repainted, -1);
}

TEST_F(VehicleGridTest, EmptyRegistryLeavesNoRows)
{
    grid.BuildVehicleGrid(registries.vehicles, ShowSet());
    registries.ResetRegistries();
    // Rebuilding after the reset drops every row, but the 34 columns remain.
    grid.BuildVehicleGrid(registries.vehicles, ShowSet());
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.columnCount(), 34);
}

} // namespace
