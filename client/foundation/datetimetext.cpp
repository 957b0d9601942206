#include "datetimetext.h"

namespace DateTimeText {

QString formatDate(const QDate& date)
{
    return date.toString(DateFormat);
}

QString formatTime(const QTime& time)
{
    return time.toString(TimeFormat);
}

QString formatDateTime(const QDateTime& dateTime)
{
    return dateTime.toString(DateTimeFormat);
}

QDate parseDate(QStringView text)
{
    return QDate::fromString(text.trimmed().toString(), DateFormat);
}

QTime parseTime(QStringView text)
{
    return QTime::fromString(text.trimmed().toString(), TimeFormat);
}

QDateTime parseDateTime(QStringView text)
{
    return QDateTime::fromString(text.trimmed().toString(), DateTimeFormat);
}

QDateTime combine(QStringView date, QStringView time)
{
    const QDate d = parseDate(date);
    const QTime t = parseTime(time);
    if (!d.isValid() || !t.isValid()) {
        return {};
    }
    return QDateTime(d, t);
}

} // namespace DateTimeText
