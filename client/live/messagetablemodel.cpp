#include "messagetablemodel.h"

#include <QHash>

MessageTableModel::MessageTableModel(QObject* parent)
    : TextTableModel(QStringLiteral("car_message_gridTableView1"),
                     {{u"Column1"_qs, u"序号"_qs},
                      {u"Column2"_qs, u"接收时间"_qs, u"2026-12-31 23:59:59"_qs},
                      {u"Column8"_qs, u"车辆编号"_qs},
                      {u"Column3"_qs, u"车辆牌照"_qs},
                      {u"Column4"_qs, u"车辆名称"_qs},
                      {u"Column5"_qs, u"信息类型"_qs},
                      {u"Column6"_qs, u"信息类型说明"_qs},
                      {u"Column7"_qs, u"详细内容"_qs}},
                     MessageColumn::VehicleId, -1, parent)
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
    : TextTableModel(QStringLiteral("car_alarm_gridstrTableView1"),
                     {{u"Column1"_qs, u"序号"_qs},      {u"Column16"_qs, u"车辆编号"_qs}, {u"Column2"_qs, u"车辆牌照"_qs},
                      {u"Column3"_qs, u"车辆名称"_qs},  {u"Column4"_qs, u"接收时间"_qs, u"2026-12-31 23:59:59"_qs},
                      {u"Column5"_qs, u"GPS时间"_qs, u"2026-12-31 23:59:59"_qs},
                      {u"Column6"_qs, u"类型详情"_qs},  {u"Column7"_qs, u"报警详情"_qs},  {u"Column17"_qs, u"次数"_qs},
                      {u"Column8"_qs, u"处警操作"_qs},  {u"Column9"_qs, u"处警结果"_qs},  {u"Column10"_qs, u"操作员"_qs},
                      {u"Column11"_qs, u"终端类型"_qs}, {u"Column12"_qs, u"车主姓名"_qs}, {u"Column13"_qs, u"联系电话"_qs},
                      {u"Column14"_qs, u"密码"_qs},     {u"Column15"_qs, u"车主留言"_qs}, {u"Column18"_qs, u"类型名称"_qs},
                      {u"Column001"_qs, u"行号"_qs}},
                     AlarmColumn::VehicleId, AlarmColumn::LineNumber, parent)
{
}
