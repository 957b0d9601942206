/*
 * Checks TrackThinning against a table of small tracks. Each case turns second offsets into fixes
 * that count from one start time, and feeds them through add in order. It then calls finish and
 * compares the seconds of the kept fixes with the expected list. add and finish both append to the
 * list the test passes in, so finish must come after the last add. 'A' and 'B' fixes differ only
 * in their gpsState text.
 */
#include "trackthinning.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    // Seconds from the start, with 'B' for fixes in the other state.
    QList<std::pair<int, char>> fixes;
    int spacingSeconds;
    QList<int> kept;
};

TEST(TrackThinning, KeepsAFixPerSpacingEachStateChangeAndBothEnds)
{
    auto every = [](int from, int to) {
        QList<std::pair<int, char>> fixes;
        for (int second = from; second <= to; ++second) {
            fixes.append({second, 'A'});
        }
        return fixes;
    };
    // Thirteen fixes at seconds 0 to 12, with only second 5 in the other state. At spacing 10 the
    // expected {0, 5, 6, 12} keeps 0 as the first fix, 5 and 6 as the two changes and 12 as the
    // end. Second 10 is dropped because it is only 4 seconds after 6.
    QList<std::pair<int, char>> withChange = every(0, 12);
    withChange[5].second = 'B';
    const Case cases[] = {
        {"no fixes", {}, 10, {}},
        {"one fix", {{7, 'A'}}, 10, {7}},
        {"both ends however close", {{0, 'A'}, {1, 'A'}}, 10, {0, 1}},
        {"one per spacing", every(0, 25), 10, {0, 10, 20, 25}},
        {"the spacing counts from the last kept fix", {{0, 'A'}, {3, 'A'}, {15, 'A'}, {16, 'A'}, {40, 'A'}}, 10, {0, 15, 40}},
        {"a state change and the change back", withChange, 10, {0, 5, 6, 12}},
        {"no spacing keeps every fix", every(0, 3), 0, {0, 1, 2, 3}},
    };
    const QDateTime start(QDate(2026, 12, 13), QTime(8, 0));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TrackThinning thinning(test.spacingSeconds);
        QList<HistoryRecord> keptFixes;
        for (const auto& [second, state] : test.fixes) {
            HistoryRecord fix;
            fix.gpsTime = start.addSecs(second);
            fix.gpsState = state == 'A' ? u"ACC开,定位"_qs : u"ACC关,定位"_qs;
            thinning.add(fix, keptFixes);
        }
        thinning.finish(keptFixes);
        QList<int> kept;
        for (const HistoryRecord& fix : keptFixes) {
            kept.append(int(start.secsTo(fix.gpsTime)));
        }
        EXPECT_EQ(kept, test.kept);
    }
}

} // namespace
