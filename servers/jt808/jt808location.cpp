/*
 * Decodes and encodes the JT/T 808 location body: the basic information followed by
 * id-length-value additional items. The basic information is the alarm and status words, unsigned
 * coordinates in millionths of a degree with the hemisphere in status bits, altitude, speed in
 * tenths, direction and a BCD time. readLocation and writeLocation are the shared core. The
 * 0x0201/0x0500 answers put an answered serial in front of a location, and the 0x0704 batch puts a
 * count and type first, then each location behind its own word length. Failures collect in the
 * Jt808Reader and come out as the Jt808Read error string, and times move between the terminal's
 * UTC+8 digits and UTC milliseconds.
 */
#include "jt808location.h"

#include <cmath>

namespace {

// Additional item ids this reader keeps; readItems passes over any other id by its length.
constexpr quint8 Mileage = 0x01;
constexpr quint8 Fuel = 0x02;
constexpr quint8 RecorderSpeed = 0x03;
constexpr quint8 VehicleSignals = 0x25;
constexpr quint8 IoStatus = 0x2a;
constexpr quint8 Analog = 0x2b;
constexpr quint8 SignalStrength = 0x30;
constexpr quint8 Satellites = 0x31;

// Terminals keep Beijing time.
constexpr qint64 TerminalOffsetSeconds = 8 * 3600;

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
qint64 daysSinceEpoch(int year, int month, int day)
{
    // Counts January and February as months 13 and 14 of the year before, so a leap day falls at
    // the end of the shifted year. Trace for 1970-01-01: year 1969, era 4, yearOfEra 369,
    // dayOfYear (153*10+2)/5 = 306, dayOfEra 369*365 + 92 - 3 + 306 = 135080, and 4*146097 +
    // 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years, so every era starts at a
    // multiple of 400.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    // The month is shifted to count from March (0) to February (11), and (153*m+2)/5 gives the
    // days before it: March 0, April 155/5 = 31.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// BCD YYMMDDhhmmss read straight into an instant: many reports a second come through here.
qint64 readTime(Jt808Reader& reader, QString& error)
{
    const QByteArrayView packed = reader.bytes(6, "time");
    if (!reader.ok()) {
        return 0;
    }
    int fields[6];
    bool ok = true;
    for (int i = 0; i < 6; ++i) {
        // Each byte holds two decimal digits, high nibble first. A nibble above 9 spoils the whole
        // time, but the loop still reads all six bytes.
        const int high = quint8(packed[i]) >> 4;
        const int low = quint8(packed[i]) & 0x0f;
        ok = ok && high <= 9 && low <= 9;
        fields[i] = high * 10 + low;
    }
    // Only two year digits are sent, so years are always read as 2000 to 2099.
    const int year = 2000 + fields[0];
    // The calendar checks reject values such as month 13, February 30, hour 24 or second 60, and
    // the raw six bytes go into the error in hex.
    if (!ok || !QDate::isValid(year, fields[1], fields[2]) || !QTime::isValid(fields[3], fields[4], fields[5])) {
        error = QStringLiteral("time %1").arg(QString::fromLatin1(packed.toByteArray().toHex()));
        return 0;
    }
    const qint64 seconds = daysSinceEpoch(year, fields[1], fields[2]) * 86400 + fields[3] * 3600 + fields[4] * 60 + fields[5];
    // Digits 00 01 01 08 00 00 give 10957 days * 86400 + 28800 s; taking off the eight hours
    // leaves 946684800 s, which is 946684800000 ms.
    return (seconds - TerminalOffsetSeconds) * 1000;
}

QString timeDigits(qint64 time)
{
    // Inverse of readTime: adds the eight hours back and formats the twelve digits that the writer
    // packs into six BCD bytes.
    return QDateTime::fromMSecsSinceEpoch(time + TerminalOffsetSeconds * 1000, Qt::UTC).toString(QStringLiteral("yyMMddHHmmss"));
}

template <typename T>
void readItem(QByteArrayView value, std::optional<T>& into)
{
    // An item whose length differs from T's size leaves the optional empty. The size of T picks
    // byte, word or dword.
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
    // For example, a mileage dword of 12345 becomes 1234.5.
    into = (width == 2 ? reader.word("item") : reader.dword("item")) / 10.0;
}

void readItems(Jt808Reader& reader, Jt808Location& location)
{
    // Stops at the end of the body or at the first read failure. An item length that runs past the
    // end makes bytes fail, and readLocation reports that failure. An unknown id falls to default
    // with its value already consumed.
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
    // Sent in tenths of a km/h: 605 becomes 60.5.
    location.speed = reader.word("speed") / 10.0;
    location.direction = reader.word("direction");
    location.time = readTime(reader, result.error);
    if (!result.ok()) {
        return result;
    }
    // Checked only when every fixed field was read. The limits are in millionths of a degree, and
    // direction 360 is let through so the modulo below turns it into 0.
    if (reader.ok() && (latitude > 90'000'000u || longitude > 180'000'000u || location.direction > 360)) {
        result.error = QStringLiteral("latitude %1, longitude %2, direction %3 out of range").arg(latitude).arg(longitude).arg(location.direction);
        return result;
    }
    location.direction %= 360;
    // The magnitude is unsigned on the wire, and the South and West status bits give the sign:
    // 22543210 with South becomes -22.54321.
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
    // Only the magnitude is written, rounded to the nearest millionth, because the sign travels in
    // the status bits.
    return quint32(std::llround(std::abs(degrees) * 1e6));
}

Jt808Writer& writeLocation(Jt808Writer& writer, const Jt808Location& location)
{
    // The hemisphere bits are cleared and set again from the coordinate signs, so the written
    // status always agrees with the written coordinates.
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
    // Writes a tenths item only when it is present, scaled by ten, with its width as the item
    // length. Items come out in ascending id order.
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
    // The answered serial comes before the location. The location's error is passed on, and its
    // value is moved across even when the error is set.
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
    // A type other than 0 or 1 refuses the whole batch before any location is read.
    if (reader.ok() && result.value.type != Jt808LocationBatch::Normal && result.value.type != Jt808LocationBatch::BlindArea) {
        result.error = QStringLiteral("location type %1").arg(result.value.type);
        return result;
    }
    // Each location gets a reader of its own over exactly its declared length, so its additional
    // items stop at that length rather than running into the next location.
    for (int i = 0; i < count && reader.ok(); ++i) {
        const quint16 length = reader.word("location length");
        Jt808Reader item(reader.bytes(length, "location"));
        // A length past the end of the body stops the loop, and the outer reader's error is
        // reported after the loop.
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
    // Bytes left after the declared count are an error, but the locations already read stay in the
    // value.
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
        // Each location is encoded on its own first so that its length can be written in front of
        // it.
        const QByteArray body = Jt808LocationBody(location);
        writer.word(quint16(body.size())).bytes(body);
    }
    return writer.data();
}
