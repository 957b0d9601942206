#include "datetimetext.h"

#include "commatext.h"

#include <optional>

namespace DateTimeText {

namespace {

// Reads "n<sep>n<sep>n", the first number of firstDigits digits and the others of one or two;
// false when the text has another shape.
template <typename Char>
bool readTriple(const Char* text, qsizetype size, char separator, int firstDigits, int (&parts)[3])
{
    qsizetype pos = 0;
    for (int part = 0; part < 3; ++part) {
        const int minDigits = part == 0 ? firstDigits : 1;
        const int maxDigits = part == 0 ? qMax(firstDigits, 2) : 2;
        int value = 0;
        int digits = 0;
        while (pos < size && digits < maxDigits && CommaTextCode(text[pos]) >= '0' && CommaTextCode(text[pos]) <= '9') {
            value = value * 10 + int(CommaTextCode(text[pos]) - '0');
            ++digits;
            ++pos;
        }
        if (digits < minDigits) {
            return false;
        }
        parts[part] = value;
        if (part < 2) {
            if (pos >= size || CommaTextCode(text[pos]) != unsigned(separator)) {
                return false;
            }
            ++pos;
        }
    }
    return pos == size;
}

bool isLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The Gregorian calendar's rules, as QDate and QTime apply them, for years 1 and later.
bool isValidDateTime(const int (&day)[3], const int (&clock)[3])
{
    static constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const auto [year, month, dayOfMonth] = day;
    if (year < 1 || month < 1 || month > 12 || dayOfMonth < 1) {
        return false;
    }
    const int monthDays = MonthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    return dayOfMonth <= monthDays && clock[0] <= 23 && clock[1] <= 59 && clock[2] <= 59;
}

// Days from 1970-01-01 to a valid date of the proleptic Gregorian calendar.
qint64 daysSinceEpoch(int year, int month, int day)
{
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// A local date and time as its instant and the zone's offset at that time.
struct LocalMoment {
    qint64 msecsSinceEpoch = 0;
    int offsetFromUtc = 0;
};

// Behind a local QDateTime the C library works out the zone's offset each time, which costs
// more than decoding the rest of a position report. The offset is looked up once per half hour
// of wall time (zones change their offset on the hour or half hour) and the result carries it.
LocalMoment localMoment(const int (&day)[3], const int (&clock)[3])
{
    struct HalfHour {
        qint64 day = 0;
        int index = -1;
        int offsetFromUtc = 0;
    };
    thread_local HalfHour cached;
    const qint64 days = daysSinceEpoch(day[0], day[1], day[2]);
    const int index = clock[0] * 2 + clock[1] / 30;
    if (cached.day != days || cached.index != index) {
        const QDateTime local(QDate(day[0], day[1], day[2]), QTime(clock[0], clock[1], clock[2]));
        cached = {days, index, local.offsetFromUtc()};
    }
    const qint64 wallSeconds = days * 86400 + clock[0] * 3600 + clock[1] * 60 + clock[2];
    return {(wallSeconds - cached.offsetFromUtc) * 1000, cached.offsetFromUtc};
}

template <typename Char>
std::optional<LocalMoment> readMoment(const Char* date, qsizetype dateSize, const Char* time, qsizetype timeSize)
{
    int day[3];
    int clock[3];
    if (!readTriple(date, dateSize, '-', 4, day) || !readTriple(time, timeSize, ':', 1, clock) || !isValidDateTime(day, clock)) {
        return std::nullopt;
    }
    return localMoment(day, clock);
}

QDateTime dateTimeOf(const std::optional<LocalMoment>& moment)
{
    return moment ? QDateTime::fromMSecsSinceEpoch(moment->msecsSinceEpoch, Qt::OffsetFromUTC, moment->offsetFromUtc)
                  : QDateTime();
}

} // namespace

QString formatDateTime(const QDateTime& dateTime)
{
    return dateTime.toString(DateTimeFormat);
}

QString formatDate(const QDate& date)
{
    return date.toString(u"yyyy-MM-dd");
}

QString formatTime(const QTime& time)
{
    return time.toString(u"HH:mm:ss");
}

QDateTime combine(QStringView date, QStringView time)
{
    return dateTimeOf(readMoment(date.data(), date.size(), time.data(), time.size()));
}

QDateTime combine(QByteArrayView date, QByteArrayView time)
{
    return dateTimeOf(readMoment(date.data(), date.size(), time.data(), time.size()));
}

bool combine(QByteArrayView date, QByteArrayView time, QDateTime& dateTime)
{
    const std::optional<LocalMoment> moment = readMoment(date.data(), date.size(), time.data(), time.size());
    if (!moment) {
        return false;
    }
    // A zero offset makes a UTC date and time.
    const Qt::TimeSpec zone = moment->offsetFromUtc == 0 ? Qt::UTC : Qt::OffsetFromUTC;
    if (dateTime.timeSpec() == zone && dateTime.offsetFromUtc() == moment->offsetFromUtc) {
        dateTime.setMSecsSinceEpoch(moment->msecsSinceEpoch);
    } else {
        dateTime = dateTimeOf(moment);
    }
    return true;
}

QDateTime parseDateTime(QStringView text)
{
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? QDateTime() : combine(text.left(blank), text.mid(blank + 1));
}

} // namespace DateTimeText
