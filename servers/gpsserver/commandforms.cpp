/*
 * Builds the constant table of command forms that ReadCommandPayload matches a client's command
 * against. Small constexpr helpers make the field descriptors: inclusive integer ranges, drop-down
 * indexes, fixed-length strings of zeros and ones, and typed texts. Each row gives a code, its
 * fields in order, the scribe and answer templates, and the terminal's effect. Rows that share a
 * code are alternatives tried in table order, so a first parameter of Zero or Int(1, 1) often
 * decides which variant a command is.
 */
#include "commandpayload.h"

#include <climits>

namespace {

using Kind = CommandField::Kind;
using enum TerminalEffect;

// An Integer field whose bounds are inclusive; read refuses any value below min or above max.
constexpr CommandField Int(qint64 min, qint64 max)
{
    return {Kind::Integer, min, max};
}

// The whole range of int. read parses into 64 bits, so a number that fits 64 bits but not int is
// still refused by the range check.
constexpr CommandField Int()
{
    return Int(INT_MIN, INT_MAX);
}

// A drop-down's choice, counted from 0.
constexpr CommandField Index(int items)
{
    // For example, Index(3) accepts 0, 1 or 2, and Index(1) accepts only 0.
    return Int(0, items - 1);
}

// Both bounds hold the count because read compares the text's length with min only and accepts
// only the characters '0' and '1'. Digits(8) therefore takes exactly eight such characters.
constexpr CommandField Digits(int count)
{
    return {Kind::Digits, count, count};
}

// Accepts only the number 0. It stands for a parameter the command needs but does not vary. In
// alternative rows it also picks the variant, as in "11,0" (restore fuel) against "11,1" (cut
// fuel).
constexpr CommandField Zero = Int(0, 0);
constexpr CommandField Longitude{Kind::Decimal, -180, 180};
constexpr CommandField Latitude{Kind::Decimal, -90, 90};
// The kinds without a range leave min and max at 0; read ignores them for these kinds.
constexpr CommandField Text{Kind::Text};
constexpr CommandField Base64Text{Kind::Base64Text};
constexpr CommandField DateTime{Kind::DateTime};
constexpr CommandField PackedDateTime{Kind::PackedDateTime};
constexpr CommandField Address{Kind::Address};
// Accepts only an empty text. Code 24's first row uses it so that "24,,0" reads as the query,
// while "24,80,-10" falls through to the two-integer row.
constexpr CommandField Blank{Kind::Blank};
// The client's forms allow larger numbers, but a terminal told a port beyond TCP's would drop off
// the link: it does not read such a command.
constexpr CommandField Port = Int(1, 65535);

// Order matters within a code: "11,2" fails both code-11 rows, and its error joins both refusals.
// A row with a null scribe (codes 0 and 67) makes answers() false. %n in an answer is replaced by
// parameter n. A Text field placed last also takes any further commas. Code 222 has no fields and
// is also what an empty payload reads as. Row 226 uses all eight slots that CommandFields can
// hold.
constexpr CommandForm Forms[] = {
    {0, {Zero}, nullptr, nullptr, RollCall},
    {67, {Zero}, nullptr, nullptr, StopWatching},

    // Fixed payloads.
    {6, {Zero}, u"清除报警", u"报警已清除"},
    {7, {Zero}, u"关机复位", u"终端已冷启动"},
    {15, {Zero}, u"报警确认", u"已确认"},
    {19, {Zero}, u"恢复出厂设置", u"已恢复出厂设置"},
    {20, {Zero}, u"设备状态", u"主电正常，GPS定位正常，GSM信号良好"},
    {21, {Zero}, u"取密码", u"终端密码：123456"},
    {51, {Zero}, u"终端版本", u"V3.2.1"},
    {62, {Zero}, u"图像采集器状态", u"亮度128，对比度64，色饱和度64，色调64"},
    {64, {Zero}, u"清除里程", u"里程已清零"},
    {72, {Zero}, u"系统复位", u"已复位"},
    {73, {Zero}, u"取消电子围栏", u"已取消全部围栏"},
    {74, {Zero}, u"查询电子围栏", u"未设置围栏"},
    {76, {Zero}, u"订阅", u"已订阅"},
    {98, {Zero}, u"驾驶员身份", u"驾驶员代码：000001"},
    {112, {Zero}, u"终端密钥", u"密钥：5A3C9E71"},

    // Family 1.
    {1, {Int(3, 65535), Int(0, 99999)}, u"定次跟踪", u"间隔%1秒，回传%2次", TrackFor},
    {2, {Int(3, 65535)}, u"连续跟踪", u"间隔%1秒", ReportEvery},
    {3, {Index(2), Index(2)}, u"功能参数设置", u"设置成功"},
    {4, {Text}, u"中心短信号码", u"已设为%1"},
    {5, {Int(1, 4)}, u"通话设置", u"设置成功"},
    {11, {Zero}, u"油电控制", u"已恢复油电供应", RestoreFuel},
    {11, {Int(1, 1)}, u"油电控制", u"已断开油电供应", CutFuel},
    {13, {Int(0, 65535)}, u"分组", u"已编入第%1组"},
    {16, {Text}, u"监听", u"正在回拨%1"},
    {23, {Text}, u"中心短信号", u"已设为%1"},
    {25, {Int(0, 5000000)}, u"里程设置", u"里程%1公里"},
    {28, {Text}, u"热线电话", u"已设为%1"},
    {30, {Int(0, 511)}, u"数字端口输出", u"控制字%1"},
    {32, {Int(1, 65535), Int(1, 16)}, u"TCP跟踪间隔", u"间隔%1秒，每%2条上传", ReportEvery},
    {33, {Int(1, 65535), Int(1, 16)}, u"UDP跟踪间隔", u"间隔%1秒，每%2条上传", ReportEvery},
    {34, {Index(10)}, u"自定义信息", u"设置成功"},
    {35, {Zero}, u"流量查询", u"流量计数器已清零"},
    {35, {Int(1, 1)}, u"流量查询", u"本月已用流量2048KB"},
    {36, {Index(2)}, u"TCP回传模式", u"设置成功"},
    {43, {Index(9)}, u"中控锁", u"执行成功"},
    // No interval: the terminal's own again.
    {45, {Zero}, u"回传间隔", u"已恢复默认间隔", ReportEvery},
    {45, {Int(1, 99999)}, u"回传间隔", u"%1秒", ReportEvery},
    {46, {Zero}, u"车门控制", u"车门已关闭"},
    {46, {Int(1, 1)}, u"车门控制", u"车门已打开"},
    {49, {Int(0, 99999)}, u"ACC关时发送间隔", u"%1分钟"},
    {50, {Int(1, 255)}, u"GPRS心跳", u"%1分钟"},
    {58, {Int(1, 4), Index(2)}, u"即时回传图片", u"%1号摄像头已拍照"},
    {61, {Int(0, 511)}, u"图像采集器恢复出厂设置", u"已恢复出厂设置"},
    {77, {DateTime}, u"历史数据回传", u"自%1起回传"},
    {78, {Text}, u"更改密码", u"密码已更改"},
    {79, {Text}, u"电话调度", u"正在回拨%1"},
    {81, {Int(), Int()}, u"等距离回报", u"每%2米回报，共%1条"},
    {82, {Index(3), Text}, u"业务应用电话", u"已设为%2"},
    {83, {Index(2)}, u"手柄设置功能开关", u"设置成功"},
    {84, {Index(2)}, u"车主手机报警开关", u"设置成功"},
    {86, {Int(0, 255)}, u"未设防报警检测时间", u"%1分钟"},
    {88, {Int(0, 255)}, u"自动回传间隔", u"%1小时"},
    {91, {Int(0, 255)}, u"停车自动锁车时间", u"%1分钟"},
    {93, {Index(5), Text}, u"业务应用电话", u"已设为%2"},
    {94, {Index(4)}, u"预警应用", u"执行成功"},
    {95, {Index(3)}, u"设备自检", u"设置成功"},
    {96, {Int(0, 10), PackedDateTime}, u"事故疑点数据", u"第%1条疑点数据回传中"},
    {97, {PackedDateTime, Int(0, 60)}, u"历史轨迹数据", u"%2条记录回传中"},
    {110, {Int(0, 65535), Int(15, 255)}, u"疲劳驾驶设置", u"连续驾驶%1分钟，休息%2分钟"},
    {111, {Int(1, 1), Int(1, 18)}, u"参数查询", u"参数%2已回传"},
    {111, {Int(2, 2), Int(1, 18), Base64Text}, u"参数设置", u"参数%2已设为%3"},
    {113, {Index(2)}, u"登签监控", u"设置成功"},
    {221, {Index(2)}, u"GPRS连接方式", u"设置成功"},
    {223, {Index(4)}, u"安防密码", u"执行成功"},
    {225, {Index(3)}, u"8PIN串口功能", u"设置成功"},

    // Family 8; the dispatch text of JT/T 808 terminals comes as code 10 too.
    {8, {Int(0, 255), Int(0, 255), Index(3), Int(0, 65535)}, u"速度限制", u"设置成功"},
    {9, {Int(0, 65535), Index(4)}, u"越界防爆参数", u"设置成功"},
    {10, {Index(10), Int(1, 255), Index(7)}, u"自定义报警", u"设置成功"},
    {10, {Int(0, 31), Base64Text}, u"调度信息", u"终端已收到"},
    {12, {Zero, Zero, Longitude, Latitude, Longitude, Latitude}, u"电子围栏", u"已禁止所有围栏"},
    {12, {Int(1, 64), Index(6), Longitude, Latitude, Longitude, Latitude}, u"电子围栏", u"%1号围栏已设置"},
    {17, {Address, Port, Int(0, 65535)}, u"中心IP", u"%1:%2"},
    {18, {Zero, Text}, u"APN查询", u"APN：CMNET"},
    {18, {Int(1, 1), Text}, u"APN设置", u"APN：%2"},
    {22, {Int(1, 16), Index(3), Text}, u"通话号段", u"设置成功"},
    {24, {Blank, Zero}, u"温度报警查询", u"高温80℃，低温-10℃"},
    {24, {Int(), Int()}, u"温度报警", u"高温%1℃，低温%2℃"},
    {26, {Int(0, 255)}, u"超速提示门限", u"%1公里/小时"},
    {27, {Int(0, 1), Index(2), Digits(8), Digits(8)}, u"传输参数", u"设置成功"},
    {29, {Digits(5), Int(1, 1)}, u"终端输出开关", u"设置成功"},
    {31, {Int(0, 255), Int(0, 65535), Int(0, 65535), Int(0, 255), Int(0, 255)}, u"疲劳驾驶监控", u"设置成功"},
    {37, {Int(1, 65535), Base64Text}, u"交互式信息", u"已显示%1秒"},
    {38, {Int(1, 8), Int(0, 63), Index(3), Text}, u"道路检测数据", u"执行成功"},
    {39, {Int(0, 1), Int(0, 8), Int(0, 65535), Int(0, 65535), Int(0, 65535), Int(0, 65535)}, u"道路路检参数", u"设置成功"},
    {40, {Int(0, 1), Int(0, 65535)}, u"行车记录间隔", u"设置成功"},
    {41, {Int(0, 6553500), Int(0, 6553500)}, u"行车记录数据", u"记录%1至%2回传中"},
    {42, {Index(4), Int(0, 7), Int(0, 30), Index(4)}, u"图片传输", u"执行成功"},
    {47, {Int(0, 255)}, u"停车报警", u"%1分钟"},
    {48, {Int(1, 2), Address, Port}, u"更改IP地址", u"%2:%3"},
    {56, {Index(3), Longitude, Latitude, Longitude, Latitude, Index(4)}, u"电子围栏", u"执行成功"},
    {57, {Int(0, 255), Digits(8)}, u"自动回传图片", u"设置成功"},
    {59, {Digits(3)}, u"图像报警触发", u"设置成功"},
    {60, {Int(1, 4), Int(1, 4), Int(0, 255)}, u"图像采集器参数", u"%1号摄像头已设置"},
    {63, {Base64Text}, u"调度短信", u"终端已收到"},
    {68, {Longitude, Latitude, Longitude, Latitude}, u"电子围栏", u"设置成功"},
    {71, {Base64Text, Int(1, 8)}, u"透传", u"第%2通道已发送"},
    {75, {Longitude, Latitude, Zero, Base64Text, Base64Text}, u"导航", u"终端已收到导航任务"},
    {87, {Int(0, 15), Int(0, 15), Int(0, 15), Int(0, 15), Int(0, 15), Int(0, 15)}, u"主动报警配置", u"设置成功"},
    {92, {Digits(8), Digits(8), Digits(8), Index(6), Text, Text}, u"手机报警配置", u"设置成功"},
    {222, {}, u"电话号码", u"设置成功"},
    {226, {Index(4), Int(1, 10), Int(1, 255), Index(3), Int(1, 3), Int(1, 255), Int(1, 255), Int(512, 65535)}, u"拍照",
     u"已拍照%2张"},
};

} // namespace

// The array has static storage, so the CommandPayload::form pointers into it stay valid for the
// whole run.
std::span<const CommandForm> CommandForms()
{
    return Forms;
}
