#pragma once

// A position in degrees.
struct GeoPoint {
    double lng = 0;
    double lat = 0;
};

// The datums Chinese maps use: WGS-84 (satellites), GCJ-02 (the national offset, applied inside
// China only) and BD-09 (Baidu's further offset of GCJ-02).
GeoPoint Wgs84ToGcj02(GeoPoint point);
GeoPoint Gcj02ToBd09(GeoPoint point);
bool OutsideChina(GeoPoint point);
