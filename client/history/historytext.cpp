/*
 * Converts query-result values into grid texts: a compact date-time into dashed form, a bearing
 * into a compass name, and a number rounded to given decimals.
 */
#include "historytext.h"

#include <cmath>

namespace HistoryText {

QString ConvertTime(QStringView value)
{
    const qsizetype t = value.indexOf(u'T');
    if (t < 0) {
        return {};
    }
    const QStringView date = value.first(t);
    // For "20130918T08:15:00" the date part "20130918" becomes "2013-09-18", followed by the eight
    // characters after "T".
    return date.mid(0, 4).toString() + u'-' + date.mid(4, 2).toString() + u'-' + date.mid(6, 2).toString() + u' '
        + value.mid(t + 1, 8).toString();
}

QString DirectionName(int degrees)
{
    struct Sector {
        int from;
        int to;
        const char16_t* name;
    };
    static constexpr Sector Sectors[] = {
        {1, 89, u"东北"}, {90, 90, u"东"}, {91, 179, u"东南"}, {180, 180, u"南"},
        {181, 269, u"西南"}, {270, 270, u"西"}, {271, 359, u"西北"},
    };
    // Exact 90, 180 and 270 are cardinal names; for example, 95 gives "东南", while 0 and 360 fall
    // through to north.
    for (const Sector& sector : Sectors) {
        if (degrees >= sector.from && degrees <= sector.to) {
            return QString::fromUtf16(sector.name);
        }
    }
    return QStringLiteral("北");
}

double Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // For example, Rounded(2.71828, 2) scales to 271.828, rounds to 272 and gives 2.72.
    return std::round(value * scale) / scale;
}

} // namespace HistoryText
