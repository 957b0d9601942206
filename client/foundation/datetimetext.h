#pragma once

#include <QDateTime>
#include <QString>

// The one place where dates and times become text and back: "yyyy-MM-dd" and "HH:mm:ss",
// independent of the system's locale.
namespace DateTimeText {

inline constexpr QStringView DateFormat = u"yyyy-MM-dd";
inline constexpr QStringView TimeFormat = u"HH:mm:ss";
inline constexpr QStringView DateTimeFormat = u"yyyy-MM-dd HH:mm:ss";

QString formatDate(const QDate& date);
QString formatTime(const QTime& time);
QString formatDateTime(const QDateTime& dateTime);

// Invalid results for text that does not read in these forms.
QDate parseDate(QStringView text);
QTime parseTime(QStringView text);
QDateTime parseDateTime(QStringView text);
QDateTime combine(QStringView date, QStringView time);

} // namespace DateTimeText
