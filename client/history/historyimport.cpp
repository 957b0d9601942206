#include "historyimport.h"

#include "historytext.h"
#include "mileagecheck.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// The attributes of one ROW element, trimmed; an absent one reads as empty.
struct Record {
    QString mobileId, carCode, gpsTime, recvTime, longitude, latitude, speed, head, gpsState, userStatus, mileages,
        oil, temperature, flag, gpsId, gpsValid;
};

struct RecordRead {
    std::vector<Record> records;
    bool document = false;
    bool failed = false;
};

QString attribute(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1StringView(name)).trimmed().toString();
}

RecordRead readRecords(const QString& path)
{
    RecordRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.failed = true;
        return read;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        read.document = true;
        if (xml.name() != u"ROW") {
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        read.records.push_back({attribute(a, "MobileID"), attribute(a, "CarCode"), attribute(a, "GpsTime"),
                                attribute(a, "RecvTime"), attribute(a, "Longitude"), attribute(a, "Latitude"),
                                attribute(a, "Speed"), attribute(a, "Head"), attribute(a, "GpsState"),
                                attribute(a, "UserStatu"), attribute(a, "Mileages"), attribute(a, "OilCapacity"),
                                attribute(a, "Temperature"), attribute(a, "Flag"), attribute(a, "GpsId"),
                                attribute(a, "GpsValid")});
    }
    read.failed = xml.hasError() && read.document;
    return read;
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

} // namespace

HistoryImport::Result HistoryImport::Run(const QString& path, const Options& options, const std::function<bool(int percent)>& proceed)
{
    Result result;
    const RecordRead read = readRecords(path);
    if (!read.document) {
        result.outcome = read.failed ? Outcome::Failed : Outcome::NoDocument;
        return result;
    }
    QList<HistoryRow>& rows = result.rows;
    rows.reserve(qsizetype(read.records.size()));
    const double count = double(read.records.size());
    try {
        for (size_t j = 0; j < read.records.size(); ++j) {
            if (!proceed(int(std::lround(double(j + 1) / count * 100)))) {
                result.outcome = Outcome::Cancelled;
                return result;
            }
            HistoryRow row = rowOf(read.records[j], options.analyse);
            // Rows with one GPS time keep the record received first.
            if (options.filterDuplicates && !rows.isEmpty() && !row.gpsTime.isEmpty() && row.gpsTime == rows.last().gpsTime) {
                if (row.recvTime >= rows.last().recvTime) {
                    continue;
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
    } catch (const MileageCheck::Unreadable&) {
        result.outcome = Outcome::Failed;
        return result;
    }
    result.outcome = read.failed ? Outcome::Failed : Outcome::Imported;
    return result;
}
