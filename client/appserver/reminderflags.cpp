/*
 * Turns a vehicle's reminder texts into 0/1 flags: DueFlag for a date that has passed or falls
 * within a given number of days, and MileageFlag for a maintenance mileage that has been reached.
 */
#include "reminderflags.h"

#include "datetimetext.h"
#include "textutil.h"

int DueFlag(const QString& dateText, int days, const QDateTime& now)
{
    const QString text = TrimText(dateText);
    if (text.isEmpty()) {
        return 0;
    }
    QDateTime due = DateTimeText::parseDateTime(text);
    if (!due.isValid()) {
        // A text that is only a date is read as midnight at the start of that day.
        due = DateTimeText::combine(text, u"00:00:00");
    }
    if (!due.isValid()) {
        return 0;
    }
    constexpr qint64 DayMs = 24 * 3600 * 1000;
    // Whole days are truncated, so a due time 2.9 days ahead counts as 2 and is flagged when days
    // is 2 or more.
    return now > due || now.msecsTo(due) / DayMs <= days ? 1 : 0;
}

int MileageFlag(const QString& maintenanceMileage, const QString& currentMileage)
{
    const QString maintenance = TrimText(maintenanceMileage);
    const QString current = TrimText(currentMileage);
    const std::optional<int> due = ParseInteger(maintenance);
    if (current.isEmpty() || !due || *due <= 0) {
        return 0;
    }
    bool ok = false;
    const double reached = current.toDouble(&ok);
    return ok && reached >= *due ? 1 : 0;
}
