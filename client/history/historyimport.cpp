#include "historyimport.h"

#include "historytext.h"
#include "mileagecheck.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// A record of a result file takes about this many bytes.
constexpr double BytesPerRecord = 300;
constexpr qint64 ChunkBytes = 64 * 1024;

// Watches the bytes of the file for a tag longer than any record's: the reader would spend
// time on its attributes that grows with their square.
class TagBound {
public:
    static constexpr qsizetype MaxTagBytes = 64 * 1024;

    // False once a tag outgrew the bound.
    bool fits(QByteArrayView chunk)
    {
        for (const char byte : chunk) {
            if (byte == '<') {
                m_open = 0;
            } else if (byte == '>') {
                m_open = -1;
            } else if (m_open >= 0 && ++m_open > MaxTagBytes) {
                m_overflowed = true;
                return false;
            }
        }
        return true;
    }
    bool overflowed() const { return m_overflowed; }

private:
    qsizetype m_open = -1;
    bool m_overflowed = false;
};

// The attributes of one ROW element, trimmed; an absent one reads as empty.
struct Record {
    QString mobileId, carCode, gpsTime, recvTime, longitude, latitude, speed, head, gpsState, userStatus, mileages,
        oil, temperature, flag, gpsId, gpsValid;
};

QString attribute(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1StringView(name)).trimmed().toString();
}

Record recordOf(const QXmlStreamAttributes& a)
{
    return {attribute(a, "MobileID"), attribute(a, "CarCode"), attribute(a, "GpsTime"), attribute(a, "RecvTime"),
            attribute(a, "Longitude"), attribute(a, "Latitude"), attribute(a, "Speed"), attribute(a, "Head"),
            attribute(a, "GpsState"), attribute(a, "UserStatu"), attribute(a, "Mileages"), attribute(a, "OilCapacity"),
            attribute(a, "Temperature"), attribute(a, "Flag"), attribute(a, "GpsId"), attribute(a, "GpsValid")};
}

QString orZero(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("0") : value;
}

double number(const QString& value)
{
    if (value.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const double read = value.toDouble(&ok);
    if (!ok || !std::isfinite(read)) {
        throw MileageCheck::Unreadable{};
    }
    return read;
}

QString direction(const QString& head)
{
    if (head.isEmpty()) {
        return {};
    }
    bool ok = false;
    const int degrees = head.toInt(&ok);
    if (!ok) {
        throw MileageCheck::Unreadable{};
    }
    return HistoryText::DirectionName(degrees);
}

HistoryRow rowOf(const Record& record, bool analysed)
{
    HistoryRow row;
    row.vehicleNumber = record.mobileId;
    row.plate = record.carCode;
    row.gpsTime = HistoryText::ConvertTime(record.gpsTime);
    row.recvTime = HistoryText::ConvertTime(record.recvTime);
    row.longitude = record.longitude;
    row.latitude = record.latitude;
    row.speed = orZero(record.speed);
    row.direction = direction(record.head);
    row.gpsState = record.gpsState;
    row.userStatus = record.userStatus;
    row.cumulativeMileage = HistoryText::Rounded(number(record.mileages), 2);
    row.oil = orZero(record.oil);
    row.temperature = orZero(record.temperature);
    row.flag = record.flag;
    row.recordId = record.gpsId;
    row.valid = record.gpsValid == u"TRUE" ? HistoryText::Located : HistoryText::NotLocated;
    row.correction = QStringLiteral("未纠偏");
    row.replay = QStringLiteral("是");
    row.anomaly = analysed ? HistoryText::Normal : HistoryText::NotAnalysed;
    return row;
}

// Adds a row, or lets it replace the last one when both have one GPS time and it was received
// first.
void take(QList<HistoryRow>& rows, HistoryRow row, const HistoryImport::Options& options)
{
    if (options.filterDuplicates && !rows.isEmpty() && !row.gpsTime.isEmpty() && row.gpsTime == rows.last().gpsTime) {
        if (row.recvTime >= rows.last().recvTime) {
            return;
        }
        rows.removeLast();
    }
    row.number = int(rows.size()) + 1;
    if (!rows.isEmpty()) {
        row.mileage = HistoryText::Rounded(row.cumulativeMileage - rows.first().cumulativeMileage, 2);
    }
    rows.append(std::move(row));
    if (rows.size() > 1 && options.analyse && options.queryType == 0) {
        MileageCheck::Check(rows, rows.size() - 1, options.speedLowerBound);
    }
}

} // namespace

HistoryImport::Result HistoryImport::Run(const QString& path, const Options& options, const std::function<bool(int percent)>& proceed)
{
    Result result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = Outcome::Failed;
        return result;
    }
    // Rows are taken as the file is read, so the window gets its turn from the first record on;
    // the progress follows the bytes read.
    const double size = double(qMax<qint64>(file.size(), 1));
    QXmlStreamReader xml;
    TagBound tags;
    // The file goes to the reader a chunk at a time, each looked over first: a tag longer than
    // any record is refused before the reader spends its time on it.
    const auto feed = [&] {
        const QByteArray chunk = file.read(ChunkBytes);
        if (chunk.isEmpty() || !tags.fits(chunk)) {
            return false;
        }
        xml.addData(chunk);
        return true;
    };
    feed();
    bool document = false;
    QList<HistoryRow>& rows = result.rows;
    // Room for the rows a file of this size holds, so that the grid seldom moves while it grows.
    rows.reserve(qsizetype(size / BytesPerRecord));
    try {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed()) {
                continue;
            }
            if (xml.hasError() || token == QXmlStreamReader::EndDocument) {
                break;
            }
            // Result files have no document type: one only brings entities to expand.
            if (token == QXmlStreamReader::DTD) {
                result.outcome = Outcome::Failed;
                return result;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            document = true;
            if (xml.name() != u"ROW") {
                continue;
            }
            if (!proceed(int(std::lround(double(xml.characterOffset()) / size * 100)))) {
                result.outcome = Outcome::Cancelled;
                return result;
            }
            take(rows, rowOf(recordOf(xml.attributes()), options.analyse), options);
        }
    } catch (const MileageCheck::Unreadable&) {
        result.outcome = Outcome::Failed;
        return result;
    }
    if (tags.overflowed()) {
        result.outcome = Outcome::Failed;
        return result;
    }
    if (!document) {
        result.outcome = xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError ? Outcome::Failed
                                                                                                          : Outcome::NoDocument;
        return result;
    }
    result.outcome = xml.hasError() ? Outcome::Failed : Outcome::Imported;
    return result;
}
