/*
 * Builds and reads the 13-field comma-separated line that carries a fix between threads. Free
 * texts are percent-escaped when written and unescaped when read, while numbers, date and time go
 * in as they are. The fixed "false" and "true" fields are read back as fix.flag and correct.
 */
#include "mapdisplayline.h"

#include "datetimetext.h"

#include <QStringList>

namespace {

constexpr qsizetype FieldCount = 13;

QString escaped(QString text)
{
    // '%' is replaced first; otherwise the '%' of each "%2C" would itself be escaped. Example:
    // "a,b%" becomes "a%2Cb%25".
    return text.replace(u'%', QStringLiteral("%25")).replace(u',', QStringLiteral("%2C"));
}

// One pass, so that an escaped "%25" never takes part in a later replacement.
QString unescaped(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Near the end mid() yields fewer than three characters, which never match, so a trailing
        // "%2" is copied as it is. Example: "%252C" gives '%' and then "2C", which is "%2C" again.
        const QStringView code = QStringView(text).mid(i, 3);
        if (code == u"%2C") {
            plain += u',';
            i += 2;
        } else if (code == u"%25") {
            plain += u'%';
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

} // namespace

QString MapDisplayLine(const MapDisplayFields& fields)
{
    return QStringList{escaped(fields.plate),
                       DateTimeText::formatDate(fields.gpsTime.date()),
                       DateTimeText::formatTime(fields.gpsTime.time()),
                       QString::number(fields.longitude, 'f', 6),
                       QString::number(fields.latitude, 'f', 6),
                       QString::number(fields.speed),
                       escaped(fields.status),
                       escaped(fields.detail),
                       escaped(fields.direction),
                       QStringLiteral("false"),
                       QStringLiteral("true"),
                       QString::number(fields.row),
                       QString::number(fields.vehicleId)}
        .join(u',');
}

std::optional<MapDisplayFix> ReadMapDisplayLine(const QString& line)
{
    const QStringList fields = line.split(u',');
    if (fields.size() != FieldCount) {
        return std::nullopt;
    }
    MapDisplayFix read;
    read.fix.plate = unescaped(fields[0]);
    read.fix.time = fields[1] + u' ' + fields[2];
    read.fix.lng = fields[3];
    read.fix.lat = fields[4];
    read.fix.speed = fields[5];
    read.fix.status = unescaped(fields[6]);
    read.fix.detail = unescaped(fields[7]);
    read.fix.direction = unescaped(fields[8]);
    read.fix.flag = fields[9];
    read.correct = fields[10] == u"true";
    read.fixTime = DateTimeText::parseDateTime(read.fix.time);
    bool rowOk = false;
    read.row = fields[11].toInt(&rowOk);
    // A row that is not a whole number becomes -1, the value MapDisplayFix starts with.
    if (!rowOk) {
        read.row = -1;
    }
    read.vehicleNumber = fields[12];
    return read;
}
