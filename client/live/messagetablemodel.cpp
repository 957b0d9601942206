#include "messagetablemodel.h"

#include <QHash>

MessageTableModel::MessageTableModel(QObject* parent)
    : TextTableModel(QStringLiteral("car_message_gridTableView1"),
                     {{u"Column1", u"序号"},
                      {u"Column2", u"接收时间", u"2026-12-31 23:59:59"},
                      {u"Column8", u"车辆编号"},
                      {u"Column3", u"车辆牌照"},
                      {u"Column4", u"车辆名称"},
                      {u"Column5", u"信息类型"},
                      {u"Column6", u"信息类型说明"},
                      {u"Column7", u"详细内容"}},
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
                     {{u"Column1", u"序号"},      {u"Column16", u"车辆编号"}, {u"Column2", u"车辆牌照"},
                      {u"Column3", u"车辆名称"},  {u"Column4", u"接收时间", u"2026-12-31 23:59:59"},
                      {u"Column5", u"GPS时间", u"2026-12-31 23:59:59"},
                      {u"Column6", u"类型详情"},  {u"Column7", u"报警详情"},  {u"Column17", u"次数"},
                      {u"Column8", u"处警操作"},  {u"Column9", u"处警结果"},  {u"Column10", u"操作员"},
                      {u"Column11", u"终端类型"}, {u"Column12", u"车主姓名"}, {u"Column13", u"联系电话"},
                      {u"Column14", u"密码"},     {u"Column15", u"车主留言"}, {u"Column18", u"类型名称"},
                      {u"Column001", u"行号"}},
                     AlarmColumn::VehicleId, AlarmColumn::LineNumber, parent)
{
}
