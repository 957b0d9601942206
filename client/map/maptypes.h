#pragma once

#include <QString>

// The folder of the map pages in the program directory.
inline const QString MapPagesFolder = QStringLiteral("NEW_MAP/MapPages");

// A map type the selector can name, its page in the pages folder and whether it has the map tools.
struct MapType {
    QStringView name;
    QStringView page;
    bool tools;
};

inline const QString BaiduMapName = QStringLiteral("百度地图");
inline const QString GoogleMapName = QStringLiteral("谷歌地图");
inline const QString Map51Name = QStringLiteral("51地图");

// nullptr for a text that names no page.
const MapType* FindMapType(const QString& name);
// The conversion service for coordinates shown on that map type: "baidu" or "google".
QString CorrectionServiceOf(const QString& mapType);
