#pragma once

#include <QString>

#include <optional>

// A vehicle's fix as the map page is given it; every field is the text the caller has.
struct MapFix {
    QString plate;
    QString time;
    QString lng;
    QString lat;
    QString speed;
    QString status;
    QString detail;
    QString flag;
    QString direction;
};

// A custom point as the map page draws it.
struct MapMarker {
    QString lng;
    QString lat;
    QString guid;
    QString name;
    QString memo;
    QString address;
    QString iconId;
};

// The script texts sent to the map page. Texts from data go in as quoted, escaped string
// literals, so no plate or address can break a call or run code of its own; a number goes in
// only when it reads as a finite number, written in the shortest form that reads back the same;
// otherwise the call is not built.
namespace MapScripts {

QString JsString(const QString& text);
std::optional<QString> JsNumber(const QString& text);
// A coordinate as decimal text without exponent or trailing zeros.
QString PlainDecimal(double value);

std::optional<QString> Initialise(const QString& lng, const QString& lat, bool labels, bool map51);
QString ToolSetUp();
QString LabelSwitch(bool labels);
QString CorrectionFlag(bool corrected);
std::optional<QString> BeginMonitoring(const MapFix& fix);
QString SetActiveCar(const QString& plate);
QString RemoveMobile(const QString& plate);
std::optional<QString> MarkerShow(const MapMarker& marker);
QString MarkerRemove(const QString& guid);
std::optional<QString> MarkerCenter(const QString& lng, const QString& lat, const QString& guid);
QString Animation(bool on);
QString BoxZoom(bool on);

inline const QString ClearOverlays = QStringLiteral("Map_ClearOverlays();");
inline const QString MarkersClear = QStringLiteral(" T_marker_clearall() ;");
inline const QString OpenMarker = QStringLiteral("\topen_Marker();");
inline const QString ReadMarker = QStringLiteral("\tgetParam_Marker();");
inline const QString DropMarker = QStringLiteral("\tclear_Marker();");
inline const QString ReadCentre = QStringLiteral("init_GetCenterLongLat();");
inline const QString MeasureDistance = QStringLiteral("PL_control.btnClick(true);");
inline const QString MeasureArea = QStringLiteral("PG_control.btnClick(true);");

} // namespace MapScripts
