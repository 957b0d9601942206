/*
 * Checks that HistoryCommandLine::parse maps the twelve positional arguments a client passes onto
 * one HistoryRequest: host, port, query kind, start and end as date and time pairs, vehicle,
 * window, sequence and base name.
 */
#include "historycommandline.h"

#include <gtest/gtest.h>

namespace {

TEST(HistoryCommandLine, ReadsEveryFieldOfTheClientsLine)
{
    const HistoryCommandLine line = HistoryCommandLine::parse(
        {u"10.0.0.5"_qs, u"8000"_qs, u"getgps"_qs, u"4"_qs, u"2026-12-13"_qs, u"00:00:00"_qs, u"2026-12-14"_qs, u"17:30:00"_qs,
         u"17"_qs, u"4242"_qs, u"5"_qs, u"History_[2026-12-13_17-30-00-123]"_qs});
    // ASSERT ends the test when parsing failed, so the empty query is never dereferenced below;
    // the parse error is printed.
    ASSERT_TRUE(line.query) << line.error.toStdString();
    const HistoryRequest& query = *line.query;
    EXPECT_EQ(query.host, u"10.0.0.5"_qs);
    EXPECT_EQ(query.port, 8000);
    EXPECT_EQ(query.kind, HistoryKind::Alarms);
    EXPECT_EQ(query.start, QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    EXPECT_EQ(query.end, QDateTime(QDate(2026, 12, 14), QTime(17, 30)));
    EXPECT_EQ(query.vehicleId, 17);
    EXPECT_EQ(query.window, u"4242"_qs);
    EXPECT_EQ(query.sequence, 5);
    EXPECT_EQ(query.baseName, u"History_[2026-12-13_17-30-00-123]"_qs);
}

} // namespace
