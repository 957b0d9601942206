#include "livetablemodel.h"

#include "carinfo.h"
#include "textutil.h"

namespace {

// "终端不在线", the send result of a terminal the server does not reach.
const QString OfflineText = QStringLiteral("终端不在线");

const QList<GridColumn> Columns = {
    {u"Column1"_qs, u"序号"_qs},
    {u"Column22"_qs, u"车辆编号"_qs},
    {u"Column2"_qs, u"车辆牌照"_qs, u"粤A00000"_qs},
    {u"Column3"_qs, u"终端类型"_qs},
    {u"Column4"_qs, u"时间"_qs, u"2026-12-31 23:59:59"_qs},
    {u"Column23"_qs, u"纠偏"_qs},
    {u"Column5"_qs, u"位置"_qs, u"广东省广州市天河区天河北路"_qs},
    {u"Column6"_qs, u"状态"_qs, u"ACC开,设防"_qs},
    {u"Column7"_qs, u"经度"_qs, u"113.275995"_qs},
    {u"Column8"_qs, u"纬度"_qs, u"23.117055"_qs},
    {u"Column9"_qs, u"速度"_qs},
    {u"Column10"_qs, u"详细"_qs},
    {u"Column11"_qs, u"指令状态"_qs, u"终端不在线:[23:59:59]"_qs},
    {u"Column12"_qs, u"行驶"_qs},     {u"Column13"_qs, u"时间间隔"_qs},   {u"Column14"_qs, u"车主姓名"_qs},
    {u"Column15"_qs, u"联系电话"_qs}, {u"Column16"_qs, u"密码"_qs},     {u"Column17"_qs, u"车主留言"_qs},   {u"Column18"_qs, u"车辆名称"_qs},
    {u"Column19"_qs, u"精度"_qs},     {u"Column20"_qs, u"方向"_qs},     {u"Column21"_qs, u"自定义属性"_qs}, {u"Column24"_qs, u"终端通信号"_qs},
    {u"Column25"_qs, u"SIM卡号"_qs},  {u"Column26"_qs, u"通信链路"_qs}, {u"Column001"_qs, u"行号"_qs},
};

} // namespace

LiveTableModel::LiveTableModel(QObject* parent)
    : TextTableModel(ViewName, Columns, LiveColumn::VehicleId, LiveColumn::LineNumber, parent)
    , m_movingColour(SettingsColour(QStringLiteral("$00F5EB8F"), Qt::cyan))
{
}

void LiveTableModel::setMovingColour(const QColor& colour)
{
    m_movingColour = colour;
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    }
}

int LiveTableModel::AddToLiveTable(TCarInfo& car)
{
    int row = FindRowByKey(QString::number(car.vehicleId));
    if (row < 0) {
        row = appendRow();
        setCell(row, LiveColumn::SerialNumber, QString::number(rowCount()));
    }
    QList<std::pair<int, QString>> cells = staticCells(car);
    cells.append({LiveColumn::Correction, QStringLiteral("未纠偏")});
    setCells(row, cells);
    car.monitoringState = MonitoringState::Monitored;
    return row;
}

void LiveTableModel::writeStaticColumns(int row, const TCarInfo& car)
{
    QList<std::pair<int, QString>> cells = staticCells(car);
    cells.append({LiveColumn::SerialNumber, QString::number(row + 1)});
    setCells(row, cells);
}

QList<std::pair<int, QString>> LiveTableModel::staticCells(const TCarInfo& car)
{
    return {{LiveColumn::VehicleId, QString::number(car.vehicleId)},
            {LiveColumn::Plate, TrimText(car.plate).toUpper()},
            {LiveColumn::TerminalType, TrimText(car.terminalTypeName)},
            {LiveColumn::OwnerName, car.ownerName},
            {LiveColumn::OwnerPhone, car.ownerPhone},
            {LiveColumn::Password, car.queryPassword},
            {LiveColumn::OwnerMessage, car.ownerMessage},
            {LiveColumn::VehicleName, car.vehicleName.toUpper()},
            {LiveColumn::TerminalNumber, car.terminalNumber},
            {LiveColumn::SimNumber, car.simNumber},
            {LiveColumn::CommunicationLink, car.communicationLink}};
}

QStringList LiveTableModel::vehicleIdCells() const
{
    QStringList cells;
    cells.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        cells.append(cell(row, LiveColumn::VehicleId));
    }
    return cells;
}

std::optional<RowColours> LiveTableModel::rowColours(int row) const
{
    if (cell(row, LiveColumn::Moving) == MovingText) {
        return RowColours{m_movingColour, ReadableTextColour(m_movingColour)};
    }
    if (cell(row, LiveColumn::Time).isEmpty() && cell(row, LiveColumn::CommandState).startsWith(OfflineText)) {
        return OfflineColours;
    }
    return std::nullopt;
}

bool LiveTableModel::stylesRow(int column) const
{
    return column == LiveColumn::Moving || column == LiveColumn::Time || column == LiveColumn::CommandState;
}

QColor SettingsColour(const QString& text, const QColor& fallback)
{
    const QString trimmed = TrimText(text);
    bool ok = false;
    const qint64 value = trimmed.startsWith(u'$') ? trimmed.mid(1).toLongLong(&ok, 16) : trimmed.toLongLong(&ok, 10);
    if (!ok || value < 0) {
        return fallback;
    }
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}
