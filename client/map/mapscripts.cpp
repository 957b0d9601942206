/*
 * Builds the script texts the map page runs: data texts are written as quoted JavaScript string
 * literals, numbers are checked and rewritten, and each call's text is joined from its name,
 * arguments and the page's separators. A builder that takes numbers returns nullopt when any of
 * them fails to read, so the caller has no call to run.
 */
#include "mapscripts.h"

#include <QLocale>

#include <cmath>

namespace MapScripts {

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString Comma = QStringLiteral(", ");

// The JavaScript boolean literal for a flag.
QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString JsString(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += u'\'';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': literal += u"\\\\"; break;
        case u'\'': literal += u"\\'"; break;
        case u'\n': literal += u"\\n"; break;
        case u'\r': literal += u"\\r"; break;
        default:
            // Other control characters, the two line separators JavaScript counts as line ends,
            // and surrogates, which a broken pair would otherwise turn into a replacement character.
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.isSurrogate()) {
                literal += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
            } else {
                literal += c;
            }
        }
    }
    literal += u'\'';
    return literal;
}

std::optional<QString> JsNumber(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are ignored; for example, " 012.50 " gives "12.5", while "abc" or a
    // non-finite value gives nullopt.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    // Written anew: JavaScript reads a leading zero as an octal number or a syntax error.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString PlainDecimal(double value)
{
    // Fixed notation with the shortest digits that read back the same, so 116.4 gives "116.4" and
    // never "1.164e+02".
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Negative zero would otherwise be written "-0".
    return text == u"-0" ? QStringLiteral("0") : text;
}

// Fails when either coordinate does not read as a number. The map51 flag only changes the spacing
// of the clear call.
std::optional<QString> Initialise(const QString& lng, const QString& lat, bool labels, bool map51)
{
    const auto x = JsNumber(lng);
    const auto y = JsNumber(lat);
    if (!x || !y) {
        return std::nullopt;
    }
    return QStringLiteral("initialize(") + *x + u',' + *y + QStringLiteral(");") + LabelSwitch(labels) + LineBreak
        + (map51 ? QStringLiteral(" Map_ClearOverlays() ; ") : QStringLiteral(" Map_ClearOverlays(); "));
}

// Creates the page globals PL_control, PG_control and zoomTool, which the measuring and box zoom
// scripts later call; each piece starts on a new line.
QString ToolSetUp()
{
    static const QStringView Pieces[] = {
        u"\tvar PL_control=new LTPolyLineControl();",
        u"\tmaps.addControl(PL_control);",
        u"\tPL_control.setVisible(false);",
        u"\tvar PG_control=new LTPolygonControl();",
        u"\tmaps.addControl(PG_control);",
        u"\tPG_control.setVisible(false);",
        u" zoomTool = new LTZoomTool(maps); ",
    };
    QString text;
    for (const QStringView piece : Pieces) {
        text += LineBreak;
        text += piece;
    }
    return text;
}

QString LabelSwitch(bool labels)
{
    return LineBreak + QStringLiteral(" showmarker = ") + flag(labels) + QStringLiteral(" ; ");
}

QString CorrectionFlag(bool corrected)
{
    return QStringLiteral(" xz = ") + flag(corrected) + QStringLiteral(" ;");
}

// The three numbers go in unquoted and every other field as a string literal, in the order the
// page function takes them; a bad longitude, latitude or speed gives nullopt.
std::optional<QString> BeginMonitoring(const MapFix& fix)
{
    const auto lng = JsNumber(fix.lng);
    const auto lat = JsNumber(fix.lat);
    const auto speed = JsNumber(fix.speed);
    if (!lng || !lat || !speed) {
        return std::nullopt;
    }
    return QStringLiteral("BeginMonitoring_new(") + *lng + Comma + *lat + Comma + JsString(fix.plate) + Comma + *speed
        + Comma + JsString(fix.time) + Comma + JsString(fix.status) + Comma + JsString(fix.detail) + Comma
        + JsString(fix.flag) + u',' + JsString(fix.direction) + QStringLiteral(") ;");
}

QString SetActiveCar(const QString& plate)
{
    return QStringLiteral("SetActiveCar(") + JsString(plate) + QStringLiteral(") ;");
}

QString RemoveMobile(const QString& plate)
{
    return QStringLiteral("RemoveMobileFromMap(") + JsString(plate) + QStringLiteral(") ;");
}

// The icon id must read as a number like the coordinates, since it goes in unquoted.
std::optional<QString> MarkerShow(const MapMarker& marker)
{
    const auto lng = JsNumber(marker.lng);
    const auto lat = JsNumber(marker.lat);
    const auto icon = JsNumber(marker.iconId);
    if (!lng || !lat || !icon) {
        return std::nullopt;
    }
    return QStringLiteral(" T_marker_show(") + *lng + Comma + *lat + Comma + JsString(marker.guid) + Comma
        + JsString(marker.name) + Comma + JsString(marker.memo) + Comma + JsString(marker.address) + Comma + *icon
        + QStringLiteral(") ;");
}

QString MarkerRemove(const QString& guid)
{
    return QStringLiteral(" T_removemarkerbyguids(") + JsString(guid) + QStringLiteral("); ");
}

std::optional<QString> MarkerCenter(const QString& lng, const QString& lat, const QString& guid)
{
    const auto x = JsNumber(lng);
    const auto y = JsNumber(lat);
    if (!x || !y) {
        return std::nullopt;
    }
    return QStringLiteral(" T_marker_showcenter(") + *x + Comma + *y + Comma + JsString(guid) + QStringLiteral(") ;");
}

QString Animation(bool on)
{
    return QStringLiteral("\t maps.mapCartoonControl(") + flag(on) + QStringLiteral("); ");
}

QString BoxZoom(bool on)
{
    return QStringLiteral("zoomTool.open(") + flag(on) + QStringLiteral(");");
}

} // namespace MapScripts
