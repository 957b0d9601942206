/*
 * Defines the history grid's 22 columns over HistoryRow fields and how anomalous rows are
 * coloured. setRecordCaptions rebuilds the columns with the operation and alarm captions while
 * keeping the current records. rowColours gives each row whose anomaly is neither normal nor
 * unanalysed the configured background with a readable text colour. Colours are read and written
 * as "$00BBGGRR" text through ParseColour and FormatColour.
 */
#include "historytablemodel.h"

#include "historytext.h"
#include "recordcolumns.h"
#include "textutil.h"

namespace {

using Column = RecordColumn<HistoryRow>;

// The two double mileage fields are shown as numeric values through this wrapper.
Column number(GridColumn head, double HistoryRow::*field)
{
    return Column(std::move(head), [field](const HistoryRow& row) { return QVariant(row.*field); });
}

QList<Column> historyColumns(bool records)
{
    // Only the captions of the tenth and eleventh columns depend on the record kind; the fields
    // stay the same.
    const QString state = records ? QStringLiteral("消息类型") : QStringLiteral("状态信息");
    const QString detail = records ? QStringLiteral("详细内容") : QStringLiteral("行驶状态");
    return {NumberColumn<HistoryRow>({u"Column1"_qs, u"序号"_qs}, &HistoryRow::number),
            NumberTextColumn<HistoryRow>({u"Column2"_qs, u"车辆编号"_qs}, &HistoryRow::vehicleNumber),
            TextColumn<HistoryRow>({u"Column3"_qs, u"车牌牌号"_qs}, &HistoryRow::plate),
            TextColumn<HistoryRow>({u"Column4"_qs, u"GPS时间"_qs, TimeColumnSample}, &HistoryRow::gpsTime),
            TextColumn<HistoryRow>({u"Column5"_qs, u"记录时间"_qs, TimeColumnSample}, &HistoryRow::recvTime),
            NumberTextColumn<HistoryRow>({u"Column6"_qs, u"经度"_qs, u"113.123456"_qs}, &HistoryRow::longitude),
            NumberTextColumn<HistoryRow>({u"Column7"_qs, u"纬度"_qs, u"23.123456"_qs}, &HistoryRow::latitude),
            NumberTextColumn<HistoryRow>({u"Column8"_qs, u"速度"_qs}, &HistoryRow::speed),
            TextColumn<HistoryRow>({u"Column9"_qs, u"方向"_qs}, &HistoryRow::direction),
            TextColumn<HistoryRow>({u"Column10"_qs, state}, &HistoryRow::gpsState),
            TextColumn<HistoryRow>({u"Column11"_qs, detail}, &HistoryRow::userStatus),
            number({u"Column12"_qs, u"累计里程"_qs}, &HistoryRow::cumulativeMileage),
            number({u"Column13"_qs, u"里程"_qs}, &HistoryRow::mileage),
            NumberTextColumn<HistoryRow>({u"Column14"_qs, u"油量"_qs}, &HistoryRow::oil),
            NumberTextColumn<HistoryRow>({u"Column15"_qs, u"温度"_qs}, &HistoryRow::temperature),
            TextColumn<HistoryRow>({u"Column16"_qs, u"详细地点"_qs}, &HistoryRow::place),
            TextColumn<HistoryRow>({u"Column17"_qs, u"标识"_qs}, &HistoryRow::flag),
            NumberTextColumn<HistoryRow>({u"Column18"_qs, u"记录编号"_qs}, &HistoryRow::recordId),
            TextColumn<HistoryRow>({u"Column19"_qs, u"有效"_qs}, &HistoryRow::valid),
            TextColumn<HistoryRow>({u"Column20"_qs, u"纠偏标识"_qs}, &HistoryRow::correction),
            TextColumn<HistoryRow>({u"Column21"_qs, u"是否回放"_qs}, &HistoryRow::replay),
            TextColumn<HistoryRow>({u"Column22"_qs, u"数据异常"_qs, u"里程异常-[严重]"_qs}, &HistoryRow::anomaly)};
}

} // namespace

HistoryTableModel::HistoryTableModel(QObject* parent)
    : RecordTableModel(QStringLiteral("car_historyTableView1"), historyColumns(false), {}, parent)
    , m_anomalyColour(*ParseColour(QStringLiteral("$00FFFFCE")))
{
}

void HistoryTableModel::setRecordCaptions(bool records)
{
    // The current records are copied before the columns are replaced, so a caption switch does not
    // lose rows.
    reset(historyColumns(records), QList<HistoryRow>(this->records()));
}

void HistoryTableModel::setAnomalyColour(const QString& colour)
{
    if (const std::optional<QColor> parsed = ParseColour(colour)) {
        m_anomalyColour = *parsed;
        // Every cell's colour roles are refreshed only when rows exist; text that does not parse
        // changes nothing.
        if (rowCount() > 0) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
        }
    }
}

std::optional<QColor> HistoryTableModel::ParseColour(const QString& text)
{
    const QString trimmed = TrimText(text);
    // The text must start with "$" followed by hex digits; for example, "$000000FF" gives red 255,
    // green 0 and blue 0, and the top byte is ignored.
    if (!trimmed.startsWith(u'$')) {
        return std::nullopt;
    }
    bool ok = false;
    const uint value = trimmed.mid(1).toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    // Blue, green and red from the high byte down.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QString HistoryTableModel::FormatColour(const QColor& colour)
{
    // The reverse of ParseColour, always with a "00" top byte and upper-case digits, so "$00…"
    // texts round-trip.
    return QStringLiteral("$00%1%2%3")
        .arg(colour.blue(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<RowColours> HistoryTableModel::rowColours(int row) const
{
    const QString anomaly = TrimText(record(row).anomaly);
    // Only rows marked normal or not analysed keep the default colours; any other anomaly text is
    // highlighted.
    if (anomaly == HistoryText::Normal || anomaly == HistoryText::NotAnalysed) {
        return std::nullopt;
    }
    return RowColours{m_anomalyColour, ReadableTextColour(m_anomalyColour)};
}
