/*
 * Flags mileage anomalies in one row of the imported list by comparing its cumulative mileage with
 * earlier located rows. A decrease from the previous located row marks it minor. No increase
 * across four consecutive located rows, all at or above the speed bound, marks it severe. A
 * located row with an unreadable speed throws Unreadable.
 */
#include "mileagecheck.h"

#include "historytext.h"

namespace MileageCheck {

namespace {

double speedOf(const HistoryRow& row)
{
    bool ok = false;
    const double speed = row.speed.toDouble(&ok);
    if (!ok) {
        throw Unreadable{};
    }
    return speed;
}

bool located(const HistoryRow& row)
{
    return row.valid == HistoryText::Located;
}

} // namespace

void Check(QList<HistoryRow>& rows, qsizetype i, double speedLowerBound)
{
    // i must be at least 1, because the previous row is read below.
    HistoryRow& row = rows[i];
    if (!located(row)) {
        return;
    }
    if (located(rows[i - 1]) && HistoryText::Rounded(row.cumulativeMileage - rows[i - 1].cumulativeMileage, 3) < 0) {
        row.anomaly = HistoryText::MinorMileage;
        return;
    }
    // The severe check needs rows i-3..i, so it starts at the fourth row.
    if (i <= 2 || row.speed.isEmpty()) {
        return;
    }
    for (qsizetype k = i - 3; k <= i; ++k) {
        // The empty and located tests come first, so speedOf only throws for a located row with a
        // non-empty, unreadable speed.
        if (rows[k].speed.isEmpty() || !located(rows[k]) || speedOf(rows[k]) < speedLowerBound) {
            return;
        }
    }
    // For example, cumulative mileage 100.000 at i-3 and 100.000 at i, with all four speeds at or
    // above the bound, gives a severe anomaly.
    if (HistoryText::Rounded(row.cumulativeMileage - rows[i - 3].cumulativeMileage, 3) <= 0) {
        row.anomaly = HistoryText::SevereMileage;
    }
}

} // namespace MileageCheck
