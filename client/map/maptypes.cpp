/*
 * Looks up the map pages by their selector name and picks the coordinate conversion service for a
 * map type.
 */
#include "maptypes.h"

#include <iterator>

namespace {

const MapType MapTypes[] = {
    {u"51地图", u"51map.htm", true},
    {u"谷歌地图V2", u"GoogleMap_V2.htm", false},
    {u"谷歌地图V3", u"GoogleMap_V3.htm", false},
    {u"百度地图", u"BaiDuMap.htm", false},
};

} // namespace

const MapType* FindMapType(const QString& name)
{
    for (const MapType& type : MapTypes) {
        if (type.name == name) {
            return &type;
        }
    }
    return nullptr;
}

QString CorrectionServiceOf(const QString& mapType)
{
    // Only the exact Baidu name gives "baidu"; every other text, the 51 map and empty included,
    // gives "google".
    return mapType == BaiduMapName ? QStringLiteral("baidu") : QStringLiteral("google");
}
