/*
 * Builds the message table from its column list: each entry gives a column's stored name, its
 * caption and how a MessageRow shows in it, in the order of the MessageColumn numbers. The type
 * column shows MessageTypeName of the row's code, not the code itself.
 */
#include "messagetablemodel.h"

#include "messagetypes.h"
#include "recordcolumns.h"

MessageTableModel::MessageTableModel(QObject* parent)
    : RecordTableModel(QStringLiteral("car_message_gridTableView1"),
                       {NumberColumn<MessageRow>({u"Column1"_qs, u"序号"_qs}, &MessageRow::serial),
                        TimeColumn<MessageRow>({u"Column2"_qs, u"接收时间"_qs, TimeColumnSample}, &MessageRow::receiveTime),
                        NumberColumn<MessageRow>({u"Column8"_qs, u"车辆编号"_qs}, &MessageRow::vehicleId),
                        TextColumn<MessageRow>({u"Column3"_qs, u"车辆牌照"_qs}, &MessageRow::plate),
                        TextColumn<MessageRow>({u"Column4"_qs, u"车辆名称"_qs}, &MessageRow::vehicleName),
                        Column({u"Column5"_qs, u"信息类型"_qs}, [](const MessageRow& row) { return QVariant(MessageTypeName(row.typeCode)); }),
                        TextColumn<MessageRow>({u"Column6"_qs, u"信息类型说明"_qs}, &MessageRow::description),
                        TextColumn<MessageRow>({u"Column7"_qs, u"详细内容"_qs}, &MessageRow::content)},
                       {}, parent)
{
}
