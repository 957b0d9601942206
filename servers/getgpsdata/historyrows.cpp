/*
 * Turns the JSON rows of the history statements into HistoryRecords. Column finds a column's index
 * by name once per page and reads each row's cell by that index. A column the answer lacks, or a
 * row too short for it, reads as null, which yields 0, empty text or no value. records applies a
 * per-row function to every row. track copies the GpsTrack fields; operations and alarms fill the
 * same record from their log tables and take the plate from the caller.
 */
#include "historyrows.h"

#include "appserverconnection.h"
#include "datetimetext.h"

#include <QJsonArray>

#include <algorithm>
#include <functional>

namespace {

// A known OperateType: its name, used as the record's message type, and which column holds its
// content.
struct OperationKind {
    int type;
    QStringView name;
    // Whether OperateScribe holds the content; otherwise OperateContent does.
    bool contentInScribe;
};

// The operations the GPS server records, by OperateType.
constexpr OperationKind OperationKinds[] = {
    {2, u"指令", false},
    {3, u"操作记录", false},
    {7, u"报警处理", true},
    {8, u"车主留言", true},
};

// A column of the rows, found once by name; a missing column reads as null.
class Column {
public:
    Column(const StatementRows& rows, QStringView name)
        : m_index(rows.indexOf(name))
    {
    }

    QString text(const QJsonArray& row) const { return cell(row).toString(); }
    // toInteger gives 0 for a null or non-numeric cell, so a missing MobileID reads as 0.
    qint64 integer(const QJsonArray& row) const { return cell(row).toInteger(); }
    std::optional<qint64> optionalInteger(const QJsonArray& row) const
    {
        const QJsonValue value = cell(row);
        // Only JSON numbers count; a number sent as a string, or a null, gives no value.
        return value.isDouble() ? std::optional<qint64>(value.toInteger()) : std::nullopt;
    }
    std::optional<double> number(const QJsonArray& row) const
    {
        const QJsonValue value = cell(row);
        return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
    }
    QDateTime time(const QJsonArray& row) const { return DateTimeText::parseDateTime(text(row)); }
    std::optional<bool> truth(const QJsonArray& row) const
    {
        const QJsonValue value = cell(row);
        // Only strings count. "TRUE" in any letter case is true, any other string is false, and a
        // non-string gives no value; for example, "true" gives true and "yes" gives false.
        return value.isString() ? std::optional<bool>(value.toString().compare(u"TRUE", Qt::CaseInsensitive) == 0) : std::nullopt;
    }

private:
    // QJsonArray::at past the row's end gives an undefined value, so a short row reads like a
    // missing column.
    QJsonValue cell(const QJsonArray& row) const { return m_index < 0 ? QJsonValue() : row.at(m_index); }

    qsizetype m_index;
};

QList<HistoryRecord> records(const StatementRows& rows, const std::function<HistoryRecord(const QJsonArray&)>& record)
{
    QList<HistoryRecord> all;
    // Each row becomes exactly one record, so the list is reserved for all of them.
    all.reserve(rows.rows.size());
    for (const QJsonValue& row : rows.rows) {
        all.append(record(row.toArray()));
    }
    return all;
}

} // namespace

namespace HistoryRows {

QList<HistoryRecord> track(const StatementRows& rows)
{
    // The columns are looked up once for the whole page, not once per row.
    const Column gpsId(rows, u"GpsId"), mobileId(rows, u"MobileID"), carCode(rows, u"CarCode"), gpsTime(rows, u"GpsTime"),
        recvTime(rows, u"RecvTime"), longitude(rows, u"Longitude"), latitude(rows, u"Latitude"), speed(rows, u"Speed"),
        head(rows, u"Head"), gpsState(rows, u"GpsState"), userStatu(rows, u"UserStatu"), mileages(rows, u"Mileages"),
        oilCapacity(rows, u"OilCapacity"), temperature(rows, u"Temperature"), flag(rows, u"Flag"), gpsValid(rows, u"GpsValid");
    return records(rows, [&](const QJsonArray& row) {
        HistoryRecord fix;
        // Numbers absent from the row stay empty optionals; the XML writer then leaves their
        // attributes out.
        fix.gpsId = gpsId.optionalInteger(row);
        fix.mobileId = mobileId.integer(row);
        fix.carCode = carCode.text(row);
        fix.gpsTime = gpsTime.time(row);
        fix.recvTime = recvTime.time(row);
        fix.longitude = longitude.number(row);
        fix.latitude = latitude.number(row);
        fix.speed = speed.number(row);
        fix.head = head.number(row);
        fix.gpsState = gpsState.text(row);
        fix.userStatu = userStatu.text(row);
        fix.mileages = mileages.number(row);
        fix.oilCapacity = oilCapacity.number(row);
        fix.temperature = temperature.number(row);
        fix.flag = flag.text(row);
        fix.gpsValid = gpsValid.truth(row);
        return fix;
    });
}

QList<HistoryRecord> operations(const StatementRows& rows, const QString& plate)
{
    const Column logId(rows, u"LogId"), mobileId(rows, u"MobileID"), type(rows, u"OperateType"),
        content(rows, u"OperateContent"), scribe(rows, u"OperateScribe"), recvTime(rows, u"RecvTime");
    return records(rows, [&](const QJsonArray& row) {
        const qint64 code = type.integer(row);
        // A linear search over the four known types; an unknown type leaves kind at the end.
        const auto kind = std::find_if(std::begin(OperationKinds), std::end(OperationKinds),
                                       [&](const OperationKind& known) { return known.type == code; });
        const bool known = kind != std::end(OperationKinds);
        HistoryRecord operation;
        operation.gpsId = logId.optionalInteger(row);
        operation.mobileId = mobileId.integer(row);
        operation.carCode = plate;
        operation.gpsTime = recvTime.time(row);
        // Operations have a single time, RecvTime, so it is used for both times.
        operation.recvTime = operation.gpsTime;
        // An unknown type gets the fixed prefix followed by its number, so type 5 gets the prefix
        // with 5 appended.
        operation.gpsState = known ? kind->name.toString() : QStringLiteral("操作%1").arg(code);
        // Types 7 and 8 read OperateScribe; types 2 and 3, and any unknown type, read
        // OperateContent.
        operation.userStatu = (known && kind->contentInScribe ? scribe : content).text(row);
        return operation;
    });
}

QList<HistoryRecord> alarms(const StatementRows& rows, const QString& plate)
{
    const Column logId(rows, u"LogId"), mobileId(rows, u"MobileID"), name(rows, u"AlarmName"),
        description(rows, u"AlarmDescription"), alarmTime(rows, u"AlarmTime"), recvTime(rows, u"RecvTime"),
        longitude(rows, u"Longitude"), latitude(rows, u"Latitude"), speed(rows, u"Speed"), head(rows, u"Head"),
        gpsValid(rows, u"GpsValid");
    return records(rows, [&](const QJsonArray& row) {
        HistoryRecord alarm;
        alarm.gpsId = logId.optionalInteger(row);
        alarm.mobileId = mobileId.integer(row);
        alarm.carCode = plate;
        // Unlike operations, an alarm keeps two times: AlarmTime as GpsTime and its receiving time
        // as RecvTime.
        alarm.gpsTime = alarmTime.time(row);
        alarm.recvTime = recvTime.time(row);
        alarm.longitude = longitude.number(row);
        alarm.latitude = latitude.number(row);
        alarm.speed = speed.number(row);
        alarm.head = head.number(row);
        alarm.gpsState = name.text(row);
        alarm.userStatu = description.text(row);
        alarm.gpsValid = gpsValid.truth(row);
        return alarm;
    });
}

} // namespace HistoryRows
