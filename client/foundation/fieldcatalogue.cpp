/*
 * Maps the vehicle-list field indexes to captions and widths, and converts the set of shown fields
 * to and from a comma list. Each entry point checks the index against FieldCount first, so an
 * out-of-range index gives an empty caption or zero width, or is dropped.
 */
#include "fieldcatalogue.h"

#include "commatext.h"
#include "textutil.h"

#include <array>

namespace {

constexpr int DefaultFieldWidth = 100;

// Captions are in index order. An extra caption fails to compile, while a missing one leaves an
// empty view.
constexpr std::array<QStringView, FieldCount> Captions = {
    u"车辆编号", u"车牌牌照", u"用户名称", u"车辆类型", u"车辆颜色", u"车辆用途",
    u"车主姓名", u"车主电话", u"车主密码", u"车主地址", u"车主留言", u"驾驶人员",
    u"驾驶证号", u"发动机号", u"用户单位", u"自定义组别", u"通讯号码", u"终端类型",
    u"SIM卡号", u"服务开始时间", u"服务到期时间", u"年检时间", u"维护时间", u"维护里程",
    u"当前里程", u"服务到期标识", u"年检时间标识", u"维护时间标识", u"维护里程标识",
    u"APP分组", u"系统分组一级", u"系统分组二级", u"系统分组三级",
};

bool inCatalogue(int index)
{
    return index >= 0 && index < FieldCount;
}

} // namespace

QString FieldCaption(int index)
{
    return inCatalogue(index) ? Captions[size_t(index)].toString() : QString();
}

int FieldWidth(int index)
{
    return inCatalogue(index) ? DefaultFieldWidth : 0;
}

ShowSet ParseShowSet(QStringView text)
{
    ShowSet set;
    for (const QString& field : SplitCommaText(text)) {
        const std::optional<int> index = ParseInteger(field);
        if (index && inCatalogue(*index)) {
            // Repeats set the same bit, so "5,x,40,3,5" gives bits 3 and 5, which FormatShowSet
            // writes as "3,5".
            set.set(size_t(*index));
        }
    }
    return set;
}

QString FormatShowSet(const ShowSet& set)
{
    QStringList members;
    for (int i = 0; i < FieldCount; ++i) {
        if (set.test(size_t(i))) {
            members.append(QString::number(i));
        }
    }
    return members.join(u',');
}
