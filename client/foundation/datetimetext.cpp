#include "datetimetext.h"

#include "commatext.h"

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

// Behind a local QDateTime the C library works out the zone's offset each time, which costs
// more than decoding the rest of a position report. The offset is looked up once per half hour
// of wall time (zones change their offset on the hour or half hour) and the result carries it.
QDateTime localDateTime(const QDate& date, const QTime& time)
{
    struct HalfHour {
        QDate date;
        int index = -1;
        int offsetFromUtc = 0;
    };
    thread_local HalfHour cached;
    const int index = time.hour() * 2 + time.minute() / 30;
    if (cached.date != date || cached.index != index) {
        cached = {date, index, QDateTime(date, time).offsetFromUtc()};
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, cached.offsetFromUtc);
}

template <typename Char>
QDateTime combineParts(const Char* date, qsizetype dateSize, const Char* time, qsizetype timeSize)
{
    int day[3];
    int clock[3];
    if (!readTriple(date, dateSize, '-', 4, day) || !readTriple(time, timeSize, ':', 1, clock)) {
        return {};
    }
    const QDate d(day[0], day[1], day[2]);
    const QTime t(clock[0], clock[1], clock[2]);
    if (!d.isValid() || !t.isValid()) {
        return {};
    }
    return localDateTime(d, t);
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
    return combineParts(date.data(), date.size(), time.data(), time.size());
}

QDateTime combine(QByteArrayView date, QByteArrayView time)
{
    return combineParts(date.data(), date.size(), time.data(), time.size());
}

QDateTime parseDateTime(QStringView text)
{
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? QDateTime() : combine(text.left(blank), text.mid(blank + 1));
}

} // namespace DateTimeText
