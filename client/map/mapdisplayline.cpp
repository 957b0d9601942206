#include "mapdisplayline.h"

#include <QStringList>

namespace {

constexpr qsizetype FieldCount = 13;
// Fields after the detail text: direction, flag, correction, row and vehicle number.
constexpr qsizetype TrailingFields = 5;

} // namespace

std::optional<MapDisplayFix> ReadMapDisplayLine(const QString& line)
{
    const QStringList fields = line.split(u',');
    if (fields.size() < FieldCount) {
        return std::nullopt;
    }
    const qsizetype tail = fields.size() - TrailingFields;
    MapDisplayFix read;
    read.fix.plate = fields[0];
    read.fix.time = fields[1] + u' ' + fields[2];
    read.fix.lng = fields[3];
    read.fix.lat = fields[4];
    read.fix.speed = fields[5];
    read.fix.status = fields[6];
    read.fix.detail = fields.mid(7, tail - 7).join(u',');
    read.fix.direction = fields[tail];
    read.fix.flag = fields[tail + 1];
    read.correct = fields[tail + 2] == u"true";
    return read;
}
