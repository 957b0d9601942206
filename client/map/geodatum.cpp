/*
 * Converts positions between datums. Wgs84ToGcj02 adds an offset computed from two trigonometric
 * series of the position, and Gcj02ToBd09 nudges the point in polar form and then shifts it by a
 * fixed amount. Only the first conversion checks OutsideChina; the second applies to any point it
 * is given.
 */
#include "geodatum.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// The ellipsoid the national offset is computed on (Krasovsky 1940).
constexpr double SemiMajorAxis = 6378245.0;
constexpr double Eccentricity2 = 0.00669342162296594323;

// Returns a distance on the ellipsoid, not degrees. Wgs84ToGcj02 divides it by a radius of
// curvature to get the latitude offset, and turns offsetLng's result into the longitude offset the
// same way.
double offsetLat(double x, double y)
{
    double value = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::abs(x));
    value += (20.0 * std::sin(6.0 * x * Pi) + 20.0 * std::sin(2.0 * x * Pi)) * 2.0 / 3.0;
    value += (20.0 * std::sin(y * Pi) + 40.0 * std::sin(y / 3.0 * Pi)) * 2.0 / 3.0;
    value += (160.0 * std::sin(y / 12.0 * Pi) + 320.0 * std::sin(y * Pi / 30.0)) * 2.0 / 3.0;
    return value;
}

double offsetLng(double x, double y)
{
    double value = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::abs(x));
    value += (20.0 * std::sin(6.0 * x * Pi) + 20.0 * std::sin(2.0 * x * Pi)) * 2.0 / 3.0;
    value += (20.0 * std::sin(x * Pi) + 40.0 * std::sin(x / 3.0 * Pi)) * 2.0 / 3.0;
    value += (150.0 * std::sin(x / 12.0 * Pi) + 300.0 * std::sin(x / 30.0 * Pi)) * 2.0 / 3.0;
    return value;
}

} // namespace

bool OutsideChina(GeoPoint point)
{
    // A rectangle, not a border: every point inside it gets the offset, and the strict comparisons
    // make its edges count as inside.
    return point.lng < 72.004 || point.lng > 137.8347 || point.lat < 0.8293 || point.lat > 55.8271;
}

GeoPoint Wgs84ToGcj02(GeoPoint point)
{
    if (OutsideChina(point)) {
        return point;
    }
    double dLat = offsetLat(point.lng - 105.0, point.lat - 35.0);
    double dLng = offsetLng(point.lng - 105.0, point.lat - 35.0);
    const double radLat = point.lat / 180.0 * Pi;
    double magic = std::sin(radLat);
    // magic is 1 − e²·sin²(lat). The latitude offset is then divided by the meridian radius
    // a(1−e²)/magic^1.5, and the longitude offset by the parallel radius a·cos(lat)/√magic, each
    // times π/180, which turns distances into degrees.
    magic = 1 - Eccentricity2 * magic * magic;
    const double sqrtMagic = std::sqrt(magic);
    dLat = (dLat * 180.0) / ((SemiMajorAxis * (1 - Eccentricity2)) / (magic * sqrtMagic) * Pi);
    dLng = (dLng * 180.0) / (SemiMajorAxis / sqrtMagic * std::cos(radLat) * Pi);
    return {point.lng + dLng, point.lat + dLat};
}

GeoPoint Gcj02ToBd09(GeoPoint point)
{
    constexpr double XPi = Pi * 3000.0 / 180.0;
    const double z = std::sqrt(point.lng * point.lng + point.lat * point.lat) + 0.00002 * std::sin(point.lat * XPi);
    const double theta = std::atan2(point.lat, point.lng) + 0.000003 * std::cos(point.lng * XPi);
    return {z * std::cos(theta) + 0.0065, z * std::sin(theta) + 0.006};
}
