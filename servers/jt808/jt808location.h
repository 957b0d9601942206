#pragma once

#include "jt808bytes.h"

#include <QDateTime>
#include <QList>

#include <optional>

// Status bits of a location report.
namespace Jt808Status {
inline constexpr quint32 AccOn = 1u << 0;
inline constexpr quint32 Located = 1u << 1;
inline constexpr quint32 South = 1u << 2;
inline constexpr quint32 West = 1u << 3;
inline constexpr quint32 OilCut = 1u << 10;
inline constexpr quint32 CircuitCut = 1u << 11;
inline constexpr quint32 DoorLocked = 1u << 12;
inline constexpr quint32 FrontDoorOpen = 1u << 13;
} // namespace Jt808Status

// Alarm bits that the platform confirms by hand (0x8203): emergency, danger warning, area,
// route, route driving time, illegal ignition, illegal displacement.
namespace Jt808Alarm {
inline constexpr quint32 Emergency = 1u << 0;
inline constexpr quint32 Overspeed = 1u << 1;
inline constexpr quint32 AntennaOpen = 1u << 5;
inline constexpr quint32 Confirmable = (1u << 0) | (1u << 3) | (1u << 20) | (1u << 21) | (1u << 22) | (1u << 27) | (1u << 28);
} // namespace Jt808Alarm

// The basic location information and the additional items a platform reads; an item of another
// id, or of an unexpected length, is skipped by its length.
struct Jt808Location {
    quint32 alarm = 0;
    quint32 status = 0;
    // Degrees, south and west negative.
    double latitude = 0;
    double longitude = 0;
    // Metres.
    quint16 altitude = 0;
    // Kilometres an hour.
    double speed = 0;
    // Degrees from north, 0 to 359.
    int direction = 0;
    // The instant of the fix in milliseconds since 1970 UTC; terminals send it in UTC+8.
    qint64 time = 0;
    // 0x01 kilometres, 0x02 litres, 0x03 kilometres an hour.
    std::optional<double> mileage;
    std::optional<double> fuel;
    std::optional<double> recorderSpeed;
    // 0x25 extended vehicle signals, 0x2A IO status, 0x2B analog values.
    std::optional<quint32> vehicleSignals;
    std::optional<quint16> ioStatus;
    std::optional<quint32> analog;
    // 0x30 network signal strength, 0x31 satellites in view.
    std::optional<quint8> signalStrength;
    std::optional<quint8> satellites;

    bool located() const { return (status & Jt808Status::Located) != 0; }
    QDateTime localTime() const { return QDateTime::fromMSecsSinceEpoch(time); }
};

Jt808Read<Jt808Location> ReadJt808Location(QByteArrayView body);
QByteArray Jt808LocationBody(const Jt808Location& location);

// 0x0201 and 0x0500: the serial number of the query or command answered, and the location.
struct Jt808LocationAnswer {
    quint16 serial = 0;
    Jt808Location location;
};
Jt808Read<Jt808LocationAnswer> ReadJt808LocationAnswer(QByteArrayView body);
QByteArray Jt808LocationAnswerBody(const Jt808LocationAnswer& answer);

// 0x0704: reports gathered while the terminal could not send (type 1) or sent together (type 0).
struct Jt808LocationBatch {
    enum Type : quint8 { Normal = 0, BlindArea = 1 };
    quint8 type = Normal;
    QList<Jt808Location> locations;
};
Jt808Read<Jt808LocationBatch> ReadJt808LocationBatch(QByteArrayView body);
QByteArray Jt808LocationBatchBody(const Jt808LocationBatch& batch);
