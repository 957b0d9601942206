#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// The one place where dates and times become text and back: "yyyy-MM-dd" and "HH:mm:ss",
// independent of the system's locale. Reading also takes one-digit months, days, hours,
// minutes and seconds; anything else gives an invalid result.
namespace DateTimeText {

inline constexpr QStringView DateTimeFormat = u"yyyy-MM-dd HH:mm:ss";

QString formatDateTime(const QDateTime& dateTime);
QString formatDate(const QDate& date);
QString formatTime(const QTime& time);

QDateTime parseDateTime(QStringView text);
QDateTime combine(QStringView date, QStringView time);
QDateTime combine(QByteArrayView date, QByteArrayView time);
// The same into dateTime, whose storage is reused when no other copy shares it; false, leaving
// it as it was, when the texts do not read.
bool combine(QByteArrayView date, QByteArrayView time, QDateTime& dateTime);

} // namespace DateTimeText
