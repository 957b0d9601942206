/*
 * Checks that PositionLineEncoder builds, for a SimFix, exactly the bytes LinkEncoder::Line makes
 * from the same fields through a LinkPayload. Each case fills a SimVehicle and a SimFix from a
 * FixCase and compares the two encodings. It does this twice with one encoder, so anything the
 * encoder keeps after the first call must leave the second line unchanged.
 */
#include "fleetsimulator.h"
#include "linkencoder.h"
#include "positionline.h"

#include <gtest/gtest.h>

namespace {

// The line the link encoder makes of the report's fields.
QByteArray encoded(const SimFix& fix)
{
    using enum PositionField;
    // This is the reference order and precision: latitude and longitude with 6 decimals, speed
    // with 1. The encoder under test must match it byte for byte.
    return LinkEncoder::Line(LinkKinds::PositionReport, LinkPayload<PositionField>()
                                                            .set(Target, fix.vehicle->terminal)
                                                            .set(Valid, fix.valid)
                                                            .set(Latitude, fix.latitude, 6)
                                                            .set(Longitude, fix.longitude, 6)
                                                            .set(Speed, fix.speed, 1)
                                                            .set(Direction, fix.direction)
                                                            .set(DetailText, fix.detail)
                                                            .set(GpsDate, fix.gpsTime.date())
                                                            .set(GpsTime, fix.gpsTime.time())
                                                            .set(StatusText, fix.status));
}

// Mirrors the SimFix fields plus a name. The terminal lives here because a SimFix reaches it only
// through its vehicle pointer.
struct FixCase {
    const char* name;
    QString terminal;
    bool valid;
    double longitude;
    double latitude;
    double speed;
    int direction;
    QString detail;
    QString status;
    QDateTime gpsTime;
};

class PositionLineTest : public testing::TestWithParam<FixCase> {};

TEST_P(PositionLineTest, IsTheLinkEncodersLine)
{
    const FixCase& fixCase = GetParam();
    // fix.vehicle points at this local, so the vehicle must outlive both calls to line().
    SimVehicle vehicle;
    vehicle.terminal = fixCase.terminal;
    SimFix fix;
    fix.vehicle = &vehicle;
    fix.valid = fixCase.valid;
    fix.longitude = fixCase.longitude;
    fix.latitude = fixCase.latitude;
    fix.speed = fixCase.speed;
    fix.direction = fixCase.direction;
    fix.detail = fixCase.detail;
    fix.status = fixCase.status;
    fix.gpsTime = fixCase.gpsTime;
    PositionLineEncoder encoder;
    // Twice: the second time from the texts kept.
    EXPECT_EQ(encoder.line(fix), encoded(fix));
    EXPECT_EQ(encoder.line(fix), encoded(fix));
}

// The cases aim at formatting edges: values with more decimals than are kept (113.270001,
// 23.1234565), negative coordinates, a tiny negative longitude that rounds to zero, a speed of
// 0.05, an empty detail, and texts holding commas and quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionLineTest,
    testing::Values(
        FixCase{"Moving", u"13800000001"_qs, true, 113.270001, 23.1234565, 87.25, 90, u"超速行驶中"_qs, u"ACC开 定位"_qs,
                QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9))},
        FixCase{"ParkedAndInvalid", u"13800000002"_qs, false, 113.0, 23.0, 0, 0, u"停车"_qs, u"ACC关 定位"_qs,
                QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0))},
        FixCase{"WestAndSouthRoundedHalves", u"T-3"_qs, true, -0.0000005, -45.1234565, 0.05, 270, u"正常行驶"_qs, u"x"_qs,
                QDateTime(QDate(2027, 10, 31), QTime(23, 59, 59))},
        FixCase{"TextsThatNeedQuotesOrAreEmpty", u"a,b"_qs, true, 1, 2, 3, 180, QString(), u"say \"hi\", then"_qs,
                QDateTime(QDate(2026, 6, 15), QTime(12, 30, 0))}),
    [](const testing::TestParamInfo<FixCase>& test) { return test.param.name; });

} // namespace
