#include "messagetablemodel.h"

#include "datetimetext.h"

#include <QHash>

namespace {

template <typename Record>
RecordColumn<Record> textColumn(GridColumn head, QString Record::*field)
{
    return RecordColumn<Record>(std::move(head), [field](const Record& row) { return QVariant(row.*field); });
}

template <typename Record>
RecordColumn<Record> numberColumn(GridColumn head, int Record::*field)
{
    return RecordColumn<Record>(std::move(head), [field](const Record& row) { return QVariant(row.*field); });
}

// Empty for a time never set.
template <typename Record>
RecordColumn<Record> timeColumn(GridColumn head, QDateTime Record::*field)
{
    return RecordColumn<Record>(std::move(head), [field](const Record& row) {
        return (row.*field).isValid() ? QVariant(DateTimeText::formatDateTime(row.*field)) : QVariant();
    });
}

const QString TimeSample = QStringLiteral("2026-12-31 23:59:59");

} // namespace

MessageTableModel::MessageTableModel(QObject* parent)
    : RecordTableModel(QStringLiteral("car_message_gridTableView1"),
                       {numberColumn<MessageRow>({u"Column1"_qs, u"序号"_qs}, &MessageRow::serial),
                        timeColumn<MessageRow>({u"Column2"_qs, u"接收时间"_qs, TimeSample}, &MessageRow::receiveTime),
                        numberColumn<MessageRow>({u"Column8"_qs, u"车辆编号"_qs}, &MessageRow::vehicleId),
                        textColumn<MessageRow>({u"Column3"_qs, u"车辆牌照"_qs}, &MessageRow::plate),
                        textColumn<MessageRow>({u"Column4"_qs, u"车辆名称"_qs}, &MessageRow::vehicleName),
                        Column({u"Column5"_qs, u"信息类型"_qs}, [](const MessageRow& row) { return QVariant(MessageTypeName(row.typeCode)); }),
                        textColumn<MessageRow>({u"Column6"_qs, u"信息类型说明"_qs}, &MessageRow::description),
                        textColumn<MessageRow>({u"Column7"_qs, u"详细内容"_qs}, &MessageRow::content)},
                       {}, parent)
{
}

QString MessageTypeName(int code)
{
    static const QHash<int, QString> Names = {
        {0, QStringLiteral("普通信息")},       {1, QStringLiteral("紧急报警")},       {2, QStringLiteral("控制回复")},
        {3, QStringLiteral("文字信息")},       {4, QStringLiteral("交互请求")},       {101, QStringLiteral("屏蔽报警信息")},
        {102, QStringLiteral("报警处理信息")}, {201, QStringLiteral("普通状态报警")}, {202, QStringLiteral("严重状态报警")},
        {203, QStringLiteral("未定义状态报警")},
    };
    return Names.value(code, QStringLiteral("其他信息"));
}

AlarmTableModel::AlarmTableModel(QObject* parent)
    : RecordTableModel(QStringLiteral("car_alarm_gridstrTableView1"),
                       {numberColumn<AlarmRow>({u"Column1"_qs, u"序号"_qs}, &AlarmRow::serial),
                        numberColumn<AlarmRow>({u"Column16"_qs, u"车辆编号"_qs}, &AlarmRow::vehicleId),
                        textColumn<AlarmRow>({u"Column2"_qs, u"车辆牌照"_qs}, &AlarmRow::plate),
                        textColumn<AlarmRow>({u"Column3"_qs, u"车辆名称"_qs}, &AlarmRow::vehicleName),
                        timeColumn<AlarmRow>({u"Column4"_qs, u"接收时间"_qs, TimeSample}, &AlarmRow::receiveTime),
                        timeColumn<AlarmRow>({u"Column5"_qs, u"GPS时间"_qs, TimeSample}, &AlarmRow::gpsTime),
                        textColumn<AlarmRow>({u"Column6"_qs, u"类型详情"_qs}, &AlarmRow::alarmName),
                        textColumn<AlarmRow>({u"Column7"_qs, u"报警详情"_qs}, &AlarmRow::alarmDescription),
                        numberColumn<AlarmRow>({u"Column17"_qs, u"次数"_qs}, &AlarmRow::count),
                        textColumn<AlarmRow>({u"Column8"_qs, u"处警操作"_qs}, &AlarmRow::handling),
                        textColumn<AlarmRow>({u"Column9"_qs, u"处警结果"_qs}, &AlarmRow::handlingResult),
                        textColumn<AlarmRow>({u"Column10"_qs, u"操作员"_qs}, &AlarmRow::operatorName),
                        textColumn<AlarmRow>({u"Column11"_qs, u"终端类型"_qs}, &AlarmRow::terminalType),
                        textColumn<AlarmRow>({u"Column12"_qs, u"车主姓名"_qs}, &AlarmRow::ownerName),
                        textColumn<AlarmRow>({u"Column13"_qs, u"联系电话"_qs}, &AlarmRow::ownerPhone),
                        textColumn<AlarmRow>({u"Column14"_qs, u"密码"_qs}, &AlarmRow::password),
                        textColumn<AlarmRow>({u"Column15"_qs, u"车主留言"_qs}, &AlarmRow::ownerMessage),
                        textColumn<AlarmRow>({u"Column18"_qs, u"类型名称"_qs}, &AlarmRow::typeName),
                        Column({u"Column001"_qs, u"行号"_qs}, [](const AlarmRow&) { return QVariant(); })},
                       {[](const AlarmRow& row) { return qint64(row.vehicleId); }, AlarmColumn::LineNumber}, parent)
{
}
