/*
 * Checks DateTimeText::combine, which reads a date text and a time text from byte views into one
 * local QDateTime. The expected result always comes from Qt's own parser. Two sweeps cover dates
 * and clock values in range and just beyond it, each zero-padded and in one-digit form. Another
 * test rejects other shapes, and the last checks the overload that writes into an existing
 * QDateTime and returns whether it read.
 */
#include "datetimetext.h"

#include <gtest/gtest.h>

namespace {

// Qt's own reading of the same texts, one-digit parts allowed, as a local date and time.
QDateTime qtReading(const QString& date, const QString& time)
{
    const QDate day = QDate::fromString(date, u"yyyy-M-d");
    const QTime clock = QTime::fromString(time, u"H:m:s");
    return day.isValid() && clock.isValid() ? QDateTime(day, clock) : QDateTime();
}

// Both readers must agree on validity first. Only then are the values compared, along with their
// UTC offsets, which confirms combine yields a local time as Qt does.
void expectReadAsQt(const QString& date, const QString& time)
{
    const QDateTime expected = qtReading(date, time);
    const QDateTime read = DateTimeText::combine(QByteArrayView(date.toLatin1()), QByteArrayView(time.toLatin1()));
    ASSERT_EQ(read.isValid(), expected.isValid()) << date.toStdString() << ' ' << time.toStdString();
    if (expected.isValid()) {
        EXPECT_EQ(read, expected) << date.toStdString() << ' ' << time.toStdString();
        EXPECT_EQ(read.offsetFromUtc(), expected.offsetFromUtc());
    }
}

// Pads to at least two digits, so 5 becomes "05" and 12 stays "12".
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// Month ends, leap years and their exceptions, the first and last years, in the full shape and
// with one-digit parts.
TEST(DateTimeText, DatesReadAsQtReadsThem)
{
    // Months 0 and 13 and days 0 and 32 lie just outside range. Of these years only 2000 and 2024
    // are leap years, so February 29 must read in those two alone; 1900 and 2100 are the century
    // exceptions.
    for (const int year : {1, 1900, 1999, 2000, 2024, 2026, 2100, 9999}) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                // The year always has four digits, while month and day switch between padded and
                // one-digit forms.
                const QString yearText = QString::number(year).rightJustified(4, u'0');
                expectReadAsQt(u"%1-%2-%3"_qs.arg(yearText, twoDigits(month), twoDigits(day)), u"08:30:00"_qs);
                expectReadAsQt(u"%1-%2-%3"_qs.arg(yearText).arg(month).arg(day), u"8:30:0"_qs);
            }
        }
    }
}

TEST(DateTimeText, TimesReadAsQtReadsThem)
{
    // Hour 24, minute 60 and second 60 are each one past the last valid value, so Qt rejects them
    // and combine must as well.
    for (const int hour : {0, 9, 12, 23, 24}) {
        for (const int minute : {0, 5, 29, 30, 59, 60}) {
            for (const int second : {0, 7, 59, 60}) {
                expectReadAsQt(u"2026-12-12"_qs, u"%1:%2:%3"_qs.arg(twoDigits(hour), twoDigits(minute), twoDigits(second)));
                expectReadAsQt(u"2026-12-12"_qs, u"%1:%2:%3"_qs.arg(hour).arg(minute).arg(second));
            }
        }
    }
}

TEST(DateTimeText, OtherShapesDoNotRead)
{
    // Each pair breaks one rule: year zero, a stray letter, another separator, a trailing blank,
    // no seconds part, an extra digit, or empty texts.
    for (const auto& [date, time] : std::initializer_list<std::pair<const char*, const char*>>{
             {"0000-01-01", "08:30:00"}, {"2026-12-1x", "08:30:00"}, {"2026/12/12", "08:30:00"}, {"2026-12-12", "08-30-00"},
             {"2026-12-12", "08:30:0x"}, {"202a-12-12", "08:30:00"}, {"2026-12-12 ", "08:30:00"}, {"2026-12-12", "08:30"},
             {"20261-2-12", "08:30:00"}, {"2026-12-12", "008:30:0"}, {"", ""}}) {
        EXPECT_FALSE(DateTimeText::combine(QByteArrayView(date), QByteArrayView(time)).isValid()) << date << ' ' << time;
    }
}

// Reading into a date and time that a copy shares leaves the copy as it was.
TEST(DateTimeText, ReadingIntoADateTimeLeavesItsCopiesAlone)
{
    QDateTime into;
    ASSERT_TRUE(DateTimeText::combine(QByteArrayView("2026-12-12"), QByteArrayView("08:30:00"), into));
    // The copy shares its data with into, so the next read must leave the copy holding the earlier
    // value.
    const QDateTime copy = into;
    ASSERT_TRUE(DateTimeText::combine(QByteArrayView("2026-12-13"), QByteArrayView("9:00:01"), into));
    EXPECT_EQ(copy, QDateTime(QDate(2026, 12, 12), QTime(8, 30)));
    EXPECT_EQ(into, QDateTime(QDate(2026, 12, 13), QTime(9, 0, 1)));
    // February 30 does not exist, so the read fails and into keeps the last value it read.
    EXPECT_FALSE(DateTimeText::combine(QByteArrayView("2026-02-30"), QByteArrayView("08:30:00"), into));
    EXPECT_EQ(into, QDateTime(QDate(2026, 12, 13), QTime(9, 0, 1)));
}

} // namespace
