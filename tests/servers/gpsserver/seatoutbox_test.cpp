/*
 * Checks SeatOutbox's queueing rules. Positions are keyed by vehicle, so a newer position replaces
 * the waiting one in its earlier slot. All other lines go out first, in push order. messageBytes
 * counts only the waiting non-position lines.
 */
#include "seatoutbox.h"

#include <gtest/gtest.h>

namespace {

struct Push {
    // 0: a line other than a position.
    qint64 vehicle;
    const char* line;
};

struct OutboxCase {
    const char* name;
    std::vector<Push> pushed;
    std::vector<QByteArray> sent;
};

class SeatOutboxTest : public testing::TestWithParam<OutboxCase> {};

TEST_P(SeatOutboxTest, SendsWhatWaitsInItsOrder)
{
    SeatOutbox outbox;
    for (const Push& push : GetParam().pushed) {
        // Vehicle 0 is taken by this test for pushMessage, so no case can push a position for
        // vehicle 0.
        if (push.vehicle == 0) {
            outbox.pushMessage(push.line);
        } else {
            outbox.pushPosition(push.vehicle, push.line);
        }
    }
    std::vector<QByteArray> sent;
    // Drains the outbox fully, so the final check also proves that messageBytes returns to 0.
    while (!outbox.isEmpty()) {
        sent.push_back(outbox.takeNext());
    }
    EXPECT_EQ(sent, GetParam().sent);
    EXPECT_EQ(outbox.messageBytes(), 0);
}

// In the second case p1b goes out after every message, even though p1a was pushed ahead of all of
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeatOutboxTest,
    testing::Values(
        OutboxCase{"OnlyTheNewestPositionOfAVehicleInThePlaceOfItsFirst",
                   {{1, "p1a"}, {2, "p2a"}, {1, "p1b"}, {3, "p3a"}, {1, "p1c"}},
                   {"p1c", "p2a", "p3a"}},
        OutboxCase{"OtherLinesAllInTheirOrderAheadOfPositions",
                   {{1, "p1a"}, {0, "alarm"}, {1, "p1b"}, {0, "note"}, {0, "result"}, {0, "alarm"}},
                   {"alarm", "note", "result", "alarm", "p1b"}}),
    [](const testing::TestParamInfo<OutboxCase>& test) { return test.param.name; });

TEST(SeatOutbox, CountsTheBytesOfTheOtherLinesOnly)
{
    SeatOutbox outbox;
    outbox.pushPosition(7, QByteArray(100, 'p'));
    outbox.pushMessage(QByteArray(30, 'a'));
    outbox.pushMessage(QByteArray(12, 'n'));
    // 30 + 12 = 42. The 100-byte position is not counted.
    EXPECT_EQ(outbox.messageBytes(), 42);
    outbox.takeNext();
    // The 30-byte message goes first although the position was pushed earlier, leaving 12.
    EXPECT_EQ(outbox.messageBytes(), 12);
    outbox.pushPosition(7, "newer");
    // Takes the 12-byte message, since messages go first. Vehicle 7's slot still waits, now
    // holding the newer line.
    outbox.takeNext();
    // Replaces the waiting line again, so vehicle 7 has one line and it is the newest.
    outbox.pushPosition(7, "newest");
    EXPECT_EQ(outbox.takeNext(), QByteArray("newest"));
    EXPECT_TRUE(outbox.isEmpty());
}

} // namespace
