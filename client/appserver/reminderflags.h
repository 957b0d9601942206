#pragma once

#include <QDateTime>
#include <QString>

// 1 when the date has passed, or when the whole days from now to it (truncated) are at most
// days; 0 for an empty text or one that is no date ("yyyy-MM-dd", with or without a time).
int DueFlag(const QString& dateText, int days, const QDateTime& now);

// 1 when the maintenance mileage is a whole number above 0 and the current mileage, read as a
// number, has reached it.
int MileageFlag(const QString& maintenanceMileage, const QString& currentMileage);
