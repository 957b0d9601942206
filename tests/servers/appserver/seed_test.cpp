/*
 * SetUpTestSuite seeds a month of fleet data into a temporary SQLite store at a fixed Now. It then
 * reads every GpsTrack row back into a static map of Fix values, one list per vehicle in time
 * order, and keeps the store open. Each test checks one property of that shared data: state texts
 * against speed, odometer growth against the great-circle distance between fixes, the
 * last-position tables, offline nights and days, the demo vehicles' minute-by-minute fixes, and
 * the identity numbers and brands in Mobile_Info. The tests only read, so their order does not
 * matter.
 */
#include "datetimetext.h"
#include "seed.h"
#include "storage.h"

#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// A Sunday afternoon.
const QDateTime Now(QDate(2026, 12, 13), QTime(15, 30));
// These match the options SeedFleet is given below, and the tests count vehicles and dates against
// them, so one cannot change without the other.
constexpr int Vehicles = 60;
constexpr int Days = 31;
// The vehicles the demo follows, dense on the last days.
constexpr int DemoVehicles = 10;
// A day counts as dense when it lies fewer than this many days before Now's date, so with 3 the
// dates of Now and the two days before it qualify.
constexpr int DenseDays = 3;

// One GpsTrack row in the column order SetUpTestSuite selects: state is GpsState, detail is
// UserStatu and mileage is the Mileages odometer reading.
struct Fix {
    QDateTime gpsTime;
    double longitude;
    double latitude;
    double speed;
    QString state;
    QString detail;
    double mileage;
};

// Kilometres on the earth's surface between two fixes.
double distance(const Fix& from, const Fix& to)
{
    // Mean earth radius in kilometres, which is what makes the result kilometres.
    constexpr double Radius = 6371.0;
    const auto radians = [](double degrees) { return degrees * M_PI / 180; };
    const double north = radians(to.latitude - from.latitude);
    const double east = radians(to.longitude - from.longitude);
    // Haversine formula: a is the squared half-chord between the points on a unit sphere, and
    // 2·asin(√a) is the angle between them. For example, two fixes 0.01° of latitude apart come
    // out at about 1.11 km.
    const double a = std::pow(std::sin(north / 2), 2)
        + std::cos(radians(from.latitude)) * std::cos(radians(to.latitude)) * std::pow(std::sin(east / 2), 2);
    return 2 * Radius * std::asin(std::sqrt(a));
}

// A month of the demo fleet's track, seeded once for every test.
class SeedTest : public testing::Test {
protected:
    // Runs once before the suite's first test, so the seeding is paid for once and every test
    // reads the same data through the static members.
    static void SetUpTestSuite()
    {
        directory = new QTemporaryDir;
        // release() hands the store to the raw static pointer, which TearDownTestSuite deletes.
        storage = Storage::open(u"sqlite:"_qs + directory->filePath(u"fleet.db"_qs)).release();
        SeedOptions options;
        options.customers = 5;
        options.vehicles = Vehicles;
        options.trackDays = Days;
        options.password = u"pw"_qs;
        // Passing Now rather than the clock keeps every generated date fixed, so the checks
        // against Now.date() give the same result on every run.
        SeedFleet(*storage, options, Now);
        // Ordering by vehicle and then time is what puts each vehicle's list in time order, and
        // the tests that compare neighbouring fixes rely on it.
        const ResultSet rows = storage->query(
            u"SELECT MobileID, GpsTime, Longitude, Latitude, Speed, GpsState, UserStatu, Mileages FROM GpsTrack "
            "ORDER BY MobileID, GpsTime"_qs,
            {},
            {{u"MobileID"_qs, ColumnType::Integer}, {u"GpsTime"_qs, ColumnType::DateTime}, {u"Longitude"_qs, ColumnType::Real},
             {u"Latitude"_qs, ColumnType::Real}, {u"Speed"_qs, ColumnType::Real}, {u"GpsState"_qs, ColumnType::Text},
             {u"UserStatu"_qs, ColumnType::Text}, {u"Mileages"_qs, ColumnType::Real}});
        for (const QVariantList& row : rows.rows) {
            // A row's values come in the Fix field order, and operator[] creates a vehicle's list
            // on its first fix.
            track[int(row[0].toLongLong())].append({DateTimeText::parseDateTime(row[1].toString()), row[2].toDouble(), row[3].toDouble(),
                                                    row[4].toDouble(), row[5].toString(), row[6].toString(), row[7].toDouble()});
        }
    }

    static void TearDownTestSuite()
    {
        // The store is deleted first, so it is gone before the temporary directory and its
        // database file are removed.
        delete storage;
        delete directory;
        track.clear();
    }

    static inline QTemporaryDir* directory = nullptr;
    static inline Storage* storage = nullptr;
    // Each vehicle's fixes in time order.
    static inline std::map<int, QList<Fix>> track;
};

TEST_F(SeedTest, StateAndDetailTextsAgreeWithTheSpeed)
{
    // Every seeded vehicle must have at least one fix, since the map only gets a key for a vehicle
    // that has a row.
    ASSERT_EQ(int(track.size()), Vehicles);
    QMap<QString, int> kinds;
    for (const auto& [vehicle, fixes] : track) {
        for (const Fix& fix : fixes) {
            SCOPED_TRACE(QStringLiteral("vehicle %1 at %2").arg(vehicle).arg(DateTimeText::formatDateTime(fix.gpsTime)).toStdString());
            // A moving fix must have the engine-on state, must have the speeding detail only above
            // 80, and must have a speed of at most 120.
            if (fix.speed > 0) {
                EXPECT_EQ(fix.state, u"ACC开 定位"_qs);
                EXPECT_EQ(fix.detail, fix.speed > 80 ? u"超速行驶中"_qs : u"正常行驶"_qs);
                EXPECT_LE(fix.speed, 120);
            } else {
                // A standing fix may have the engine on or off, but always has the parked detail.
                EXPECT_TRUE(fix.state == u"ACC开 定位"_qs || fix.state == u"ACC关 定位"_qs) << fix.state.toStdString();
                EXPECT_EQ(fix.detail, u"停车"_qs);
            }
            // QMap keeps its keys sorted, so the expected list below is written in QString order
            // and must match the four distinct pairs exactly.
            ++kinds[fix.state + u' ' + fix.detail];
        }
    }
    // Driving, speeding, standing with the engine on and parked all come up.
    EXPECT_EQ(kinds.keys(), (QStringList{u"ACC关 定位 停车"_qs, u"ACC开 定位 停车"_qs, u"ACC开 定位 正常行驶"_qs, u"ACC开 定位 超速行驶中"_qs}));
}

// The odometer goes on by the distance between two fixes, at a speed a vehicle can drive; only
// the first vehicle's slips back, once a day, for the history's analysis to find.
TEST_F(SeedTest, OdometersGrowByTheDistanceBetweenFixes)
{
    // Dates on which the first vehicle's odometer went back; at most one slip per date is allowed.
    QSet<QDate> slips;
    double driven = 0;
    for (const auto& [vehicle, fixes] : track) {
        // Starting at the second fix compares each fix with the one before it, so a vehicle with a
        // single fix adds nothing.
        for (qsizetype i = 1; i < fixes.size(); ++i) {
            const Fix& before = fixes[i - 1];
            const Fix& fix = fixes[i];
            SCOPED_TRACE(QStringLiteral("vehicle %1 at %2").arg(vehicle).arg(DateTimeText::formatDateTime(fix.gpsTime)).toStdString());
            const double gained = fix.mileage - before.mileage;
            // Only vehicle 1 may lose mileage. A negative gain of any other vehicle falls through
            // to the distance check below and fails it.
            if (vehicle == 1 && gained < 0) {
                EXPECT_FALSE(slips.contains(fix.gpsTime.date()));
                slips.insert(fix.gpsTime.date());
                continue;
            }
            const double kilometres = distance(before, fix);
            // The tolerance is 10 m plus 1 %, so a 5 km step may differ by up to 0.06 km.
            EXPECT_NEAR(gained, kilometres, 0.01 + kilometres * 0.01);
            // Times must strictly increase, which also keeps the speed check below from dividing
            // by zero.
            ASSERT_GT(before.gpsTime.secsTo(fix.gpsTime), 0);
            // Kilometres per second times 3600 gives km/h, so 2 km gained over 60 s is exactly the
            // 120 allowed.
            EXPECT_LE(gained * 3600 / before.gpsTime.secsTo(fix.gpsTime), 120);
            driven += gained;
        }
    }
    EXPECT_EQ(slips.size(), Days) << "the first vehicle drives every day";
    // Over 60 vehicles and 31 days this asks for more than 93 000 km in all, with slips left out.
    EXPECT_GT(driven / Vehicles / Days, 50) << "kilometres a vehicle drives a day";
}

// A day's last position and the current one are the newest fixes of the day and of all.
TEST_F(SeedTest, LastPositionsAreTheNewestFixes)
{
    // Maps each row of a position table to its vehicle and the date part of its time text, which
    // is the first 10 characters. A later row for the same key overwrites an earlier one.
    const auto positions = [](const QString& sql) {
        std::map<std::pair<int, QString>, std::pair<QString, double>> found;
        const ResultSet rows = storage->query(sql, {},
                                              {{u"MobileID"_qs, ColumnType::Integer}, {u"GpsTime"_qs, ColumnType::DateTime},
                                               {u"Mileages"_qs, ColumnType::Real}});
        for (const QVariantList& row : rows.rows) {
            const QString time = row[1].toString();
            found[{int(row[0].toLongLong()), time.left(10)}] = {time, row[2].toDouble()};
        }
        return found;
    };
    std::map<std::pair<int, QString>, std::pair<QString, double>> newestOfDay;
    std::map<int, std::pair<QString, double>> newest;
    for (const auto& [vehicle, fixes] : track) {
        for (const Fix& fix : fixes) {
            const QString time = DateTimeText::formatDateTime(fix.gpsTime);
            // Fixes come in time order, so the last assignment to each key is the newest fix of
            // that day and of that vehicle.
            newestOfDay[{vehicle, time.left(10)}] = newest[vehicle] = {time, fix.mileage};
        }
    }
    EXPECT_EQ(positions(u"SELECT MobileID, GpsTime, Mileages FROM EveryDayLastGpsLog"_qs), newestOfDay);
    std::map<std::pair<int, QString>, std::pair<QString, double>> current;
    // Rekeys the newest fixes by vehicle and date to match what positions returns for LastGpsLog.
    for (const auto& [vehicle, position] : newest) {
        current[{vehicle, position.first.left(10)}] = position;
    }
    EXPECT_EQ(positions(u"SELECT MobileID, GpsTime, Mileages FROM LastGpsLog"_qs), current);
}

// Vehicles are off the air at night, on some days of rest and some for days on end, so that the
// share of the fleet online differs from day to day; the vehicles the demo follows are on every day.
TEST_F(SeedTest, VehiclesAreOfflineAtNightAndOnSomeDays)
{
    // For each date, the number of vehicles with at least one fix on it.
    std::map<QDate, int> online;
    int offForDays = 0;
    for (const auto& [vehicle, fixes] : track) {
        QSet<QDate> days;
        for (const Fix& fix : fixes) {
            days.insert(fix.gpsTime.date());
            // Only vehicles outside the demo set are held to the night gap, with no fix before
            // 05:00.
            if (vehicle > DemoVehicles) {
                EXPECT_GE(fix.gpsTime.time(), QTime(5, 0)) << "vehicle " << vehicle;
            }
        }
        for (const QDate& day : days) {
            ++online[day];
        }
        if (vehicle <= DemoVehicles) {
            EXPECT_EQ(days.size(), Days) << "vehicle " << vehicle;
        }
        for (qsizetype i = 1; i < fixes.size(); ++i) {
            // A gap of more than two dates between neighbouring fixes marks the vehicle as off for
            // days, and the break counts each vehicle at most once.
            if (fixes[i - 1].gpsTime.date().daysTo(fixes[i].gpsTime.date()) > 2) {
                ++offForDays;
                break;
            }
        }
    }
    // Every one of the 31 dates has some vehicle online.
    ASSERT_EQ(int(online.size()), Days);
    int fewest = Vehicles;
    for (const auto& [day, vehicles] : online) {
        // Only dates before Now's own date are held to either bound.
        if (day < Now.date()) {
            EXPECT_GT(vehicles, Vehicles / 2) << DateTimeText::formatDate(day).toStdString();
            fewest = qMin(fewest, vehicles);
        }
    }
    // Some earlier date must have fewer than 54 of the 60 vehicles online, so the share online is
    // not the same every day.
    EXPECT_LT(fewest, Vehicles * 9 / 10);
    EXPECT_GT(offForDays, 0);
}

// The last days of the vehicles the demo follows have a fix a minute while they drive.
TEST_F(SeedTest, DemoVehiclesReportEveryMinuteWhileTheyDriveOnTheLastDays)
{
    for (int vehicle = 1; vehicle <= DemoVehicles; ++vehicle) {
        std::map<QDate, int> minutes;
        // operator[] adds an empty list for a vehicle with no fixes, and that empty list then
        // fails the ASSERT below.
        const QList<Fix>& fixes = track[vehicle];
        for (qsizetype i = 1; i < fixes.size(); ++i) {
            const QDate day = fixes[i].gpsTime.date();
            // Only steps on a dense date where both the fix before and this one are moving must be
            // a minute apart.
            if (day.daysTo(Now.date()) < DenseDays && fixes[i - 1].speed > 0 && fixes[i].speed > 0) {
                EXPECT_EQ(fixes[i - 1].gpsTime.secsTo(fixes[i].gpsTime), 60) << "vehicle " << vehicle;
                ++minutes[day];
            }
        }
        // Each demo vehicle must have such steps on exactly DenseDays dates, and at least 100 of
        // them on each.
        ASSERT_EQ(int(minutes.size()), DenseDays) << "vehicle " << vehicle;
        for (const auto& [day, count] : minutes) {
            EXPECT_GE(count, 100) << "vehicle " << vehicle << " on " << DateTimeText::formatDate(day).toStdString();
        }
    }
}

// Identity card numbers (the owner's, and the driver's as the driving licence number) are 18
// characters whose last is the check character of GB 11643; the brand is a maker.
TEST_F(SeedTest, VehiclesCarryValidIdentityNumbersAndBrands)
{
    // The standard's own examples.
    for (const QString& known : {u"11010519491231002X"_qs, u"440524188001010014"_qs}) {
        EXPECT_EQ(IdentityCheckCharacter(known.left(17)), known.back()) << known.toStdString();
    }
    const ResultSet rows = storage->query(u"SELECT Mobile_IdentityCard, Mobile_License, Mobile_VehicleType, clpp FROM Mobile_Info"_qs, {},
                                          {{u"Mobile_IdentityCard"_qs, ColumnType::Text}, {u"Mobile_License"_qs, ColumnType::Text},
                                           {u"Mobile_VehicleType"_qs, ColumnType::Text}, {u"clpp"_qs, ColumnType::Text}});
    ASSERT_EQ(rows.rows.size(), Vehicles);
    QSet<QString> owners;
    QSet<QString> types;
    QSet<QString> brands;
    for (const QVariantList& row : rows.rows) {
        for (const QString& number : {row[0].toString(), row[1].toString()}) {
            SCOPED_TRACE(number.toStdString());
            ASSERT_EQ(number.size(), 18);
            // The first 17 characters are digits; the check character may be something else, like
            // the X of the first example.
            EXPECT_TRUE(std::all_of(number.begin(), number.begin() + 17, [](QChar c) { return c.isDigit(); }));
            // Characters 7 to 14 must form a valid date in yyyyMMdd form.
            EXPECT_TRUE(QDate::fromString(number.mid(6, 8), u"yyyyMMdd").isValid());
            EXPECT_EQ(number.back(), IdentityCheckCharacter(number.left(17)));
        }
        owners.insert(row[0].toString());
        types.insert(row[2].toString());
        brands.insert(row[3].toString());
    }
    // Each vehicle has its own owner number.
    EXPECT_EQ(owners.size(), Vehicles);
    // No brand text is also used as a vehicle type.
    EXPECT_FALSE(brands.intersects(types));
}

} // namespace
