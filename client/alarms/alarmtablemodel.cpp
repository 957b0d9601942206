/*
 * Defines the alarm table's columns and how a vehicle record fills them. The constructor gives
 * RecordTableModel the view name, one column per AlarmRow field, a trailing line-number column and
 * a key that identifies each row by its vehicle id. The column list follows AlarmColumn entry by
 * entry, so each enum value names the column at that position. Both must change together when a
 * column is added or moved.
 */
#include "alarmtablemodel.h"

#include "carinfo.h"
#include "recordcolumns.h"
#include "textutil.h"

// The count is text because AlarmCountOf may yield an empty string. The line-number column returns
// an empty value for every row.
AlarmTableModel::AlarmTableModel(QObject* parent)
    : RecordTableModel(QStringLiteral("car_alarm_gridstrTableView1"),
                       {NumberColumn<AlarmRow>({u"Column1"_qs, u"序号"_qs}, &AlarmRow::serial),
                        NumberColumn<AlarmRow>({u"Column16"_qs, u"车辆编号"_qs}, &AlarmRow::vehicleId),
                        TextColumn<AlarmRow>({u"Column2"_qs, u"车辆牌照"_qs}, &AlarmRow::plate),
                        TextColumn<AlarmRow>({u"Column3"_qs, u"车辆名称"_qs}, &AlarmRow::vehicleName),
                        TimeColumn<AlarmRow>({u"Column4"_qs, u"接收时间"_qs, TimeColumnSample}, &AlarmRow::receiveTime),
                        TimeColumn<AlarmRow>({u"Column5"_qs, u"GPS时间"_qs, TimeColumnSample}, &AlarmRow::gpsTime),
                        TextColumn<AlarmRow>({u"Column6"_qs, u"类型详情"_qs}, &AlarmRow::alarmName),
                        TextColumn<AlarmRow>({u"Column7"_qs, u"报警详情"_qs}, &AlarmRow::alarmDescription),
                        NumberTextColumn<AlarmRow>({u"Column17"_qs, u"次数"_qs}, &AlarmRow::count),
                        TextColumn<AlarmRow>({u"Column8"_qs, u"处警操作"_qs}, &AlarmRow::handling),
                        TextColumn<AlarmRow>({u"Column9"_qs, u"处警结果"_qs}, &AlarmRow::handlingResult),
                        TextColumn<AlarmRow>({u"Column10"_qs, u"操作员"_qs}, &AlarmRow::operatorName),
                        TextColumn<AlarmRow>({u"Column11"_qs, u"终端类型"_qs}, &AlarmRow::terminalType),
                        TextColumn<AlarmRow>({u"Column12"_qs, u"车主姓名"_qs}, &AlarmRow::ownerName),
                        TextColumn<AlarmRow>({u"Column13"_qs, u"联系电话"_qs}, &AlarmRow::ownerPhone),
                        TextColumn<AlarmRow>({u"Column14"_qs, u"密码"_qs}, &AlarmRow::password),
                        TextColumn<AlarmRow>({u"Column15"_qs, u"车主留言"_qs}, &AlarmRow::ownerMessage),
                        TextColumn<AlarmRow>({u"Column18"_qs, u"类型名称"_qs}, &AlarmRow::typeName),
                        Column({u"Column001"_qs, u"行号"_qs}, [](const AlarmRow&) { return QVariant(); })},
                       {[](const AlarmRow& row) { return qint64(row.vehicleId); }, AlarmColumn::LineNumber}, parent)
{
}

// Upper-cases each field, but trims only the plate and the name. It leaves the alarm, serial and
// handling columns untouched, so show can apply it to an existing row.
void AlarmTableModel::writeVehicleColumns(AlarmRow& row, const TCarInfo& car)
{
    row.plate = TrimText(car.plate).toUpper();
    row.vehicleName = TrimText(car.vehicleName).toUpper();
    row.terminalType = car.terminalTypeName.toUpper();
    row.ownerName = car.ownerName.toUpper();
    row.ownerPhone = car.ownerPhone.toUpper();
    row.password = car.queryPassword.toUpper();
    row.ownerMessage = car.ownerMessage.toUpper();
}
