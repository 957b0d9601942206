#include "livetablemodel.h"

#include "carinfo.h"
#include "textutil.h"

namespace {

// "终端不在线", the send result of a terminal the server does not reach.
const QString OfflineText = QStringLiteral("终端不在线");

const QList<GridColumn> Columns = {
    {u"Column1", u"序号"},
    {u"Column22", u"车辆编号"},
    {u"Column2", u"车辆牌照", u"粤A00000"},
    {u"Column3", u"终端类型"},
    {u"Column4", u"时间", u"2026-12-31 23:59:59"},
    {u"Column23", u"纠偏"},
    {u"Column5", u"位置", u"广东省广州市天河区天河北路"},
    {u"Column6", u"状态", u"ACC开,设防"},
    {u"Column7", u"经度", u"113.275995"},
    {u"Column8", u"纬度", u"23.117055"},
    {u"Column9", u"速度"},
    {u"Column10", u"详细"},
    {u"Column11", u"指令状态", u"终端不在线:[23:59:59]"},
    {u"Column12", u"行驶"},     {u"Column13", u"时间间隔"},   {u"Column14", u"车主姓名"},
    {u"Column15", u"联系电话"}, {u"Column16", u"密码"},     {u"Column17", u"车主留言"},   {u"Column18", u"车辆名称"},
    {u"Column19", u"精度"},     {u"Column20", u"方向"},     {u"Column21", u"自定义属性"}, {u"Column24", u"终端通信号"},
    {u"Column25", u"SIM卡号"},  {u"Column26", u"通信链路"}, {u"Column001", u"行号"},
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

QColor ReadableTextColour(const QColor& background)
{
    const int luminance = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luminance >= 140 ? QColor(Qt::black) : QColor(Qt::white);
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
