#pragma once

#include "historyrow.h"

#include <QList>

// Marks a row whose cumulative mileage went down from the row before (minor), or stood still
// across four moving rows (severe). Only located rows are marked; the severe test needs three
// located rows before. A speed that does not read as a number throws MileageCheck::Unreadable.
namespace MileageCheck {

struct Unreadable {};

void Check(QList<HistoryRow>& rows, qsizetype i, double speedLowerBound);

} // namespace MileageCheck
