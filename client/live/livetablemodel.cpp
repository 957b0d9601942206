/*
 * Defines the live table, one row per vehicle keyed by vehicle id. Its cells read either fields
 * copied from TCarInfo or the optional last report, and its background marks moving and offline
 * vehicles. AddToLiveTable and writeStaticColumns copy registry fields in through change(). Report
 * columns stay empty until a report exists. Also turns a heading into a compass name and a
 * settings colour text into a QColor.
 */
#include "livetablemodel.h"

#include "carinfo.h"
#include "recordcolumns.h"
#include "textutil.h"

namespace {

using Column = LiveTableModel::Column;

// A column of the last report: empty before the first.
template <typename Value>
Column reportColumn(GridColumn head, Value value)
{
    // value is captured by copy; a row without a report yields an empty QVariant and value is
    // never called.
    return Column(std::move(head), [value](const LiveRow& row) { return row.report ? QVariant(value(*row.report)) : QVariant(); });
}

QString movementText(Movement movement)
{
    switch (movement) {
    case Movement::Driving:
        return LiveTableModel::MovingText;
    case Movement::Parked:
        return QStringLiteral("停车");
    case Movement::Offline:
        break;
    }
    // Offline, and any value outside the enum, show 掉线.
    return QStringLiteral("掉线");
}

QString coordinateText(double degrees)
{
    return QString::number(degrees, 'f', 6);
}

QList<Column> liveColumns()
{
    // Where a Column is given two functions, the second returns the raw number behind the
    // formatted text, as for longitude, interval and direction.
    return {
        Column({u"Column1"_qs, u"序号"_qs}, [](const LiveRow& row) { return QVariant(row.serial); }),
        Column({u"Column22"_qs, u"车辆编号"_qs}, [](const LiveRow& row) { return QVariant(row.vehicleId); }),
        TextColumn<LiveRow>({u"Column2"_qs, u"车辆牌照"_qs, u"粤A00000"_qs}, &LiveRow::plate),
        TextColumn<LiveRow>({u"Column3"_qs, u"终端类型"_qs}, &LiveRow::terminalType),
        reportColumn({u"Column4"_qs, u"时间"_qs, u"2026-12-31 23:59:59"_qs},
                     [](const LiveReport& report) { return DateTimeText::formatDateTime(report.gpsTime); }),
        TextColumn<LiveRow>({u"Column23"_qs, u"纠偏"_qs, u"00:00:00"_qs}, &LiveRow::correction),
        TextColumn<LiveRow>({u"Column5"_qs, u"位置"_qs, u"广东省广州市天河区天河北路"_qs}, &LiveRow::position),
        reportColumn({u"Column6"_qs, u"状态"_qs, u"ACC开,设防"_qs}, [](const LiveReport& report) { return report.status; }),
        Column({u"Column7"_qs, u"经度"_qs, u"113.275995"_qs},
               [](const LiveRow& row) { return row.report ? QVariant(coordinateText(row.report->longitude)) : QVariant(); },
               [](const LiveRow& row) { return row.report ? QVariant(row.report->longitude) : QVariant(); }),
        Column({u"Column8"_qs, u"纬度"_qs, u"23.117055"_qs},
               [](const LiveRow& row) { return row.report ? QVariant(coordinateText(row.report->latitude)) : QVariant(); },
               [](const LiveRow& row) { return row.report ? QVariant(row.report->latitude) : QVariant(); }),
        reportColumn({u"Column9"_qs, u"速度"_qs}, [](const LiveReport& report) { return report.speed; }),
        reportColumn({u"Column10"_qs, u"详细"_qs}, [](const LiveReport& report) { return report.detail; }),
        TextColumn<LiveRow>({u"Column11"_qs, u"指令状态"_qs, u"定次跟踪:间隔300秒，回传10次[23:59:59]"_qs}, &LiveRow::commandState),
        reportColumn({u"Column12"_qs, u"行驶"_qs}, [](const LiveReport& report) { return movementText(report.movement); }),
        Column({u"Column13"_qs, u"时间间隔"_qs},
               [](const LiveRow& row) {
                   if (!row.report) {
                       return QVariant();
                   }
                   // Example: 45 shows as 45秒, while IntervalLimitSeconds or more shows 超出范围.
                   const qint64 seconds = row.report->intervalSeconds;
                   return QVariant(seconds >= LiveTableModel::IntervalLimitSeconds ? QStringLiteral("超出范围")
                                                                                    : QString::number(seconds) + u'秒');
               },
               [](const LiveRow& row) { return row.report ? QVariant(row.report->intervalSeconds) : QVariant(); }),
        TextColumn<LiveRow>({u"Column14"_qs, u"车主姓名"_qs}, &LiveRow::ownerName),
        TextColumn<LiveRow>({u"Column15"_qs, u"联系电话"_qs}, &LiveRow::ownerPhone),
        TextColumn<LiveRow>({u"Column16"_qs, u"密码"_qs}, &LiveRow::password),
        TextColumn<LiveRow>({u"Column17"_qs, u"车主留言"_qs}, &LiveRow::ownerMessage),
        TextColumn<LiveRow>({u"Column18"_qs, u"车辆名称"_qs}, &LiveRow::vehicleName),
        reportColumn({u"Column19"_qs, u"精度"_qs},
                     [](const LiveReport& report) { return report.valid ? QStringLiteral("准确") : QStringLiteral("盲区"); }),
        Column({u"Column20"_qs, u"方向"_qs},
               [](const LiveRow& row) { return row.report ? QVariant(DirectionName(row.report->direction)) : QVariant(); },
               [](const LiveRow& row) { return row.report ? QVariant(row.report->direction) : QVariant(); }),
        TextColumn<LiveRow>({u"Column21"_qs, u"自定义属性"_qs}, &LiveRow::customAttribute),
        TextColumn<LiveRow>({u"Column24"_qs, u"终端通信号"_qs}, &LiveRow::terminalNumber),
        TextColumn<LiveRow>({u"Column25"_qs, u"SIM卡号"_qs}, &LiveRow::simNumber),
        TextColumn<LiveRow>({u"Column26"_qs, u"通信链路"_qs}, &LiveRow::communicationLink),
        Column({u"Column001"_qs, u"行号"_qs}, [](const LiveRow&) { return QVariant(); }),
    };
}

void writeRecordColumns(LiveRow& row, const TCarInfo& car)
{
    // The plate is trimmed and upper-cased and the vehicle name only upper-cased; the other fields
    // are copied unchanged.
    row.vehicleId = car.vehicleId;
    row.plate = TrimText(car.plate).toUpper();
    row.terminalType = TrimText(car.terminalTypeName);
    row.ownerName = car.ownerName;
    row.ownerPhone = car.ownerPhone;
    row.password = car.queryPassword;
    row.ownerMessage = car.ownerMessage;
    row.vehicleName = car.vehicleName.toUpper();
    row.terminalNumber = car.terminalNumber;
    row.simNumber = car.simNumber;
    row.communicationLink = car.communicationLink;
}

} // namespace

// The initial moving colour is read from a settings-style text, with cyan if that text cannot be
// read.
LiveTableModel::LiveTableModel(QObject* parent)
    : RecordTableModel(ViewName, liveColumns(), {[](const LiveRow& row) { return qint64(row.vehicleId); }, LiveColumn::LineNumber},
                       parent)
    , m_movingColour(SettingsColour(QStringLiteral("$00F5EB8F"), Qt::cyan))
{
}

void LiveTableModel::setMovingColour(const QColor& colour)
{
    m_movingColour = colour;
    if (rowCount() > 0) {
        // Every cell is announced for BackgroundRole only, since only the colour changed; an empty
        // table sends nothing.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    }
}

int LiveTableModel::AddToLiveTable(TCarInfo& car)
{
    // Adding a vehicle that is already shown reuses its row; a new row gets serial rowCount()+1.
    int row = rowOfKey(car.vehicleId);
    if (row < 0) {
        LiveRow added;
        added.serial = rowCount() + 1;
        added.vehicleId = car.vehicleId;
        row = append(std::move(added));
    }
    // New and existing rows alike get fresh record columns and the correction cell reset to 未纠偏;
    // the car is then marked as monitored.
    change(row, [&car](LiveRow& written) {
        writeRecordColumns(written, car);
        written.correction = QStringLiteral("未纠偏");
    });
    car.monitoringState = MonitoringState::Monitored;
    return row;
}

void LiveTableModel::writeStaticColumns(int row, const TCarInfo& car)
{
    change(row, [row, &car](LiveRow& written) {
        writeRecordColumns(written, car);
        written.serial = row + 1;
    });
}

int LiveTableModel::FindRowByKey(const QString& key) const
{
    // A key that does not parse as an integer gives -1, the same as an absent vehicle.
    const std::optional<int> id = ParseInteger(key);
    return id ? rowOfKey(*id) : -1;
}

QStringList LiveTableModel::vehicleIdCells() const
{
    QStringList cells;
    cells.reserve(rowCount());
    for (const LiveRow& row : records()) {
        cells.append(QString::number(row.vehicleId));
    }
    return cells;
}

std::optional<RowColours> LiveTableModel::rowColours(int row) const
{
    const LiveRow& shown = record(row);
    // Driving takes precedence, using the moving colour with a text colour chosen to read on it.
    // Offline colours apply only while there is no report, so an offline vehicle that has a report
    // keeps the default colours.
    if (shown.report && shown.report->movement == Movement::Driving) {
        return RowColours{m_movingColour, ReadableTextColour(m_movingColour)};
    }
    if (!shown.report && shown.terminalOffline) {
        return OfflineColours;
    }
    return std::nullopt;
}

QString DirectionName(float direction)
{
    static const QStringView Names[] = {u"北", u"东北", u"东北", u"东", u"东", u"东南", u"东南", u"南",
                                        u"南", u"西南", u"西南", u"西", u"西", u"西北", u"西北"};
    // A negative heading keeps a negative remainder and ends at 北. Example: 100 gives sector 4, 东;
    // 350 gives sector 15, which the range check also turns into 北.
    const int degrees = int(direction) % 360;
    const int sector = int(degrees / 22.5);
    return sector > 0 && sector < 15 ? Names[sector].toString() : QStringLiteral("北");
}

QColor SettingsColour(const QString& text, const QColor& fallback)
{
    const QString trimmed = TrimText(text);
    bool ok = false;
    // A leading $ means hex, otherwise decimal; a number that fails to parse or is negative gives
    // the fallback.
    const qint64 value = trimmed.startsWith(u'$') ? trimmed.mid(1).toLongLong(&ok, 16) : trimmed.toLongLong(&ok, 10);
    if (!ok || value < 0) {
        return fallback;
    }
    // The lowest byte is red, then green, then blue: $0000FF and 255 both give pure red. Bits
    // above the third byte are ignored.
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}
