#include "jt808location.h"

#include <QTimeZone>

#include <cmath>

namespace {

// Terminals keep Beijing time.
const QTimeZone TerminalZone(8 * 3600);

constexpr quint8 Mileage = 0x01;
constexpr quint8 Fuel = 0x02;
constexpr quint8 RecorderSpeed = 0x03;
constexpr quint8 VehicleSignals = 0x25;
constexpr quint8 IoStatus = 0x2a;
constexpr quint8 Analog = 0x2b;
constexpr quint8 SignalStrength = 0x30;
constexpr quint8 Satellites = 0x31;

int twoDigits(QStringView digits, int at, bool& ok)
{
    const int high = digits[at].digitValue();
    const int low = digits[at + 1].digitValue();
    ok = ok && high >= 0 && high <= 9 && low >= 0 && low <= 9;
    return high * 10 + low;
}

QDateTime readTime(Jt808Reader& reader, QString& error)
{
    const QString digits = reader.bcd(6, "time");
    if (!reader.ok()) {
        return {};
    }
    bool ok = true;
    const QDate date(2000 + twoDigits(digits, 0, ok), twoDigits(digits, 2, ok), twoDigits(digits, 4, ok));
    const QTime time(twoDigits(digits, 6, ok), twoDigits(digits, 8, ok), twoDigits(digits, 10, ok));
    if (!ok || !date.isValid() || !time.isValid()) {
        error = QStringLiteral("time %1").arg(digits);
        return {};
    }
    return QDateTime(date, time, TerminalZone).toLocalTime();
}

QString timeDigits(const QDateTime& time)
{
    return time.toTimeZone(TerminalZone).toString(QStringLiteral("yyMMddHHmmss"));
}

template <typename T>
void readItem(QByteArrayView value, std::optional<T>& into)
{
    if (value.size() != qsizetype(sizeof(T))) {
        return;
    }
    Jt808Reader reader(value);
    if constexpr (sizeof(T) == 1) {
        into = reader.byte("item");
    } else if constexpr (sizeof(T) == 2) {
        into = reader.word("item");
    } else {
        into = reader.dword("item");
    }
}

// A tenth of a unit carried in a word or a double word.
void readTenths(QByteArrayView value, qsizetype width, std::optional<double>& into)
{
    if (value.size() != width) {
        return;
    }
    Jt808Reader reader(value);
    into = (width == 2 ? reader.word("item") : reader.dword("item")) / 10.0;
}

void readItems(Jt808Reader& reader, Jt808Location& location)
{
    while (reader.ok() && reader.remaining() > 0) {
        const quint8 id = reader.byte("additional item id");
        const quint8 length = reader.byte("additional item length");
        const QByteArrayView value = reader.bytes(length, "additional item");
        switch (id) {
        case Mileage: readTenths(value, 4, location.mileage); break;
        case Fuel: readTenths(value, 2, location.fuel); break;
        case RecorderSpeed: readTenths(value, 2, location.recorderSpeed); break;
        case VehicleSignals: readItem(value, location.vehicleSignals); break;
        case IoStatus: readItem(value, location.ioStatus); break;
        case Analog: readItem(value, location.analog); break;
        case SignalStrength: readItem(value, location.signalStrength); break;
        case Satellites: readItem(value, location.satellites); break;
        default: break;
        }
    }
}

Jt808Read<Jt808Location> readLocation(Jt808Reader& reader)
{
    Jt808Read<Jt808Location> result;
    Jt808Location& location = result.value;
    location.alarm = reader.dword("alarm flags");
    location.status = reader.dword("status");
    const quint32 latitude = reader.dword("latitude");
    const quint32 longitude = reader.dword("longitude");
    location.altitude = reader.word("altitude");
    location.speed = reader.word("speed") / 10.0;
    location.direction = reader.word("direction");
    location.time = readTime(reader, result.error);
    if (!result.ok()) {
        return result;
    }
    if (reader.ok() && (latitude > 90'000'000u || longitude > 180'000'000u || location.direction > 360)) {
        result.error = QStringLiteral("latitude %1, longitude %2, direction %3 out of range").arg(latitude).arg(longitude).arg(location.direction);
        return result;
    }
    location.direction %= 360;
    location.latitude = latitude / 1e6 * ((location.status & Jt808Status::South) != 0 ? -1 : 1);
    location.longitude = longitude / 1e6 * ((location.status & Jt808Status::West) != 0 ? -1 : 1);
    readItems(reader, location);
    if (!reader.ok()) {
        result.error = reader.error();
    }
    return result;
}

quint32 microDegrees(double degrees)
{
    return quint32(std::llround(std::abs(degrees) * 1e6));
}

Jt808Writer& writeLocation(Jt808Writer& writer, const Jt808Location& location)
{
    quint32 status = location.status & ~(Jt808Status::South | Jt808Status::West);
    status |= location.latitude < 0 ? Jt808Status::South : 0;
    status |= location.longitude < 0 ? Jt808Status::West : 0;
    writer.dword(location.alarm)
        .dword(status)
        .dword(microDegrees(location.latitude))
        .dword(microDegrees(location.longitude))
        .word(location.altitude)
        .word(quint16(std::lround(location.speed * 10)))
        .word(quint16(location.direction))
        .bcd(timeDigits(location.time), 6);
    const auto tenths = [&](quint8 id, const std::optional<double>& value, int width) {
        if (value) {
            const quint32 scaled = quint32(std::llround(*value * 10));
            writer.byte(id).byte(quint8(width));
            width == 2 ? writer.word(quint16(scaled)) : writer.dword(scaled);
        }
    };
    tenths(Mileage, location.mileage, 4);
    tenths(Fuel, location.fuel, 2);
    tenths(RecorderSpeed, location.recorderSpeed, 2);
    if (location.vehicleSignals) {
        writer.byte(VehicleSignals).byte(4).dword(*location.vehicleSignals);
    }
    if (location.ioStatus) {
        writer.byte(IoStatus).byte(2).word(*location.ioStatus);
    }
    if (location.analog) {
        writer.byte(Analog).byte(4).dword(*location.analog);
    }
    if (location.signalStrength) {
        writer.byte(SignalStrength).byte(1).byte(*location.signalStrength);
    }
    if (location.satellites) {
        writer.byte(Satellites).byte(1).byte(*location.satellites);
    }
    return writer;
}

} // namespace

Jt808Read<Jt808Location> ReadJt808Location(QByteArrayView body)
{
    Jt808Reader reader(body);
    return readLocation(reader);
}

QByteArray Jt808LocationBody(const Jt808Location& location)
{
    Jt808Writer writer;
    return writeLocation(writer, location).data();
}

Jt808Read<Jt808LocationAnswer> ReadJt808LocationAnswer(QByteArrayView body)
{
    Jt808Reader reader(body);
    Jt808Read<Jt808LocationAnswer> result;
    result.value.serial = reader.word("answered serial number");
    Jt808Read<Jt808Location> location = readLocation(reader);
    result.error = location.error;
    result.value.location = std::move(location.value);
    return result;
}

QByteArray Jt808LocationAnswerBody(const Jt808LocationAnswer& answer)
{
    Jt808Writer writer;
    writer.word(answer.serial);
    return writeLocation(writer, answer.location).data();
}

Jt808Read<Jt808LocationBatch> ReadJt808LocationBatch(QByteArrayView body)
{
    Jt808Reader reader(body);
    Jt808Read<Jt808LocationBatch> result;
    const quint16 count = reader.word("item count");
    result.value.type = reader.byte("location type");
    if (reader.ok() && result.value.type != Jt808LocationBatch::Normal && result.value.type != Jt808LocationBatch::BlindArea) {
        result.error = QStringLiteral("location type %1").arg(result.value.type);
        return result;
    }
    for (int i = 0; i < count && reader.ok(); ++i) {
        const quint16 length = reader.word("location length");
        Jt808Reader item(reader.bytes(length, "location"));
        if (!reader.ok()) {
            break;
        }
        Jt808Read<Jt808Location> location = readLocation(item);
        if (!location.ok()) {
            result.error = QStringLiteral("location %1: %2").arg(i + 1).arg(location.error);
            return result;
        }
        result.value.locations.append(std::move(location.value));
    }
    if (reader.ok() && reader.remaining() > 0) {
        result.error = QStringLiteral("%1 bytes after %2 locations").arg(reader.remaining()).arg(count);
    } else if (!reader.ok()) {
        result.error = reader.error();
    }
    return result;
}

QByteArray Jt808LocationBatchBody(const Jt808LocationBatch& batch)
{
    Jt808Writer writer;
    writer.word(quint16(batch.locations.size())).byte(batch.type);
    for (const Jt808Location& location : batch.locations) {
        const QByteArray body = Jt808LocationBody(location);
        writer.word(quint16(body.size())).bytes(body);
    }
    return writer.data();
}
