/*
 * Holds the fixed table of command menu entries and the lookups built on it: by code, by entry
 * name and by group number. The table is built once, on first call, and never changed.
 * FindCommandEntry indexes it in a hash of pointers into that same list, so the pointers stay
 * valid for the program's life. Entry and group names are made and parsed as text around the
 * marker "CMD", so CommandEntryName and CodeOfEntryName must keep the same marker. The quick
 * commands are a separate list of captions and codes.
 */
#include "commandcodes.h"

#include <QHash>


namespace {

using enum CommandKind;

} // namespace

// The function-local static is initialised once, on first call, and the returned reference stays
// valid afterwards. Codes are unique but not contiguous: 66, 67, 69, 80 and others are absent, so
// a code is never a position in the list. Captions are not unique either, as the rows for 12, 68
// and 85 carry the same text.
const QList<CommandEntry>& CommandEntries()
{
    // Each row is code, caption, kind and groups. An entry listed in two groups, such as 5 in {2,
    // 4}, belongs to both. The rows for 2, 72, 76, 85, 93, 94 and 222 list no group. Rows of kind
    // None, such as 14 and 44, are found by FindCommandEntry, but DispatchCommand does nothing
    // with them.
    static const QList<CommandEntry> entries = {
        {0, QStringLiteral("点名"), RollCall, {1}},
        {1, QStringLiteral("GSM定次跟踪"), Family1, {1}},
        {2, QStringLiteral("GSM连续跟踪"), Family1, {}},
        {3, QStringLiteral("功能参数设置指令"), Family1, {2}},
        {4, QStringLiteral("设置中心短信号码"), Family1, {2}},
        {5, QStringLiteral("通话设置"), Family1, {2, 4}},
        {6, QStringLiteral("清除报警"), Fixed, {3}},
        {7, QStringLiteral("关机复位/冷启动"), Fixed, {3}},
        {8, QStringLiteral("设置速度限制"), Family8, {2}},
        {9, QStringLiteral("设置越界防爆参数"), Family8, {2}},
        {10, QStringLiteral("设置自定义报警"), Family8, {2}},
        {11, QStringLiteral("油电控制"), Family1, {3}},
        {12, QStringLiteral("设置电子围栏"), Family8Modeless, {2}},
        {13, QStringLiteral("分组命令"), Family1, {2}},
        {14, QStringLiteral("呼叫命令"), None, {1}},
        {15, QStringLiteral("报警确认"), Fixed, {3}},
        {16, QStringLiteral("监听命令"), Family1, {3}},
        {17, QStringLiteral("设置中心IP参数"), Family8, {2}},
        {18, QStringLiteral("设置接入点名称"), Family8, {2}},
        {19, QStringLiteral("恢复出厂设置"), Fixed, {2}},
        {20, QStringLiteral("读设备状态"), Fixed, {3}},
        {21, QStringLiteral("取密码"), Fixed, {3}},
        {22, QStringLiteral("设置通话号段"), Family8, {2}},
        {23, QStringLiteral("设置中心短信号"), Family1, {2}},
        {24, QStringLiteral("设置温度报警"), Family8, {2}},
        {25, QStringLiteral("里程查询"), Family1, {2, 3}},
        {26, QStringLiteral("设置车上超速提示门限"), Family8, {2}},
        {27, QStringLiteral("传输参数设置"), Family8, {2}},
        {28, QStringLiteral("设置热线电话"), Family1, {2}},
        {29, QStringLiteral("终端输出开关设置"), Family8, {4}},
        {30, QStringLiteral("数字端口输出"), Family1, {4}},
        {31, QStringLiteral("疲劳驾驶监控"), Family8, {5}},
        {32, QStringLiteral("TCP跟踪间隔"), Family1, {1}},
        {33, QStringLiteral("UDP跟踪间隔"), Family1, {1}},
        {34, QStringLiteral("设置自定义信息"), Family1, {4}},
        {35, QStringLiteral("流量查询"), Family1, {3}},
        {36, QStringLiteral("设置TCP回传模式"), Family1, {2}},
        {37, QStringLiteral("交互式信息"), Family8, {3}},
        {38, QStringLiteral("设置道路检测数据"), Family8, {5}},
        {39, QStringLiteral("设置道路路检参数"), Family8, {5}},
        {40, QStringLiteral("设置行车记录仪记录间隔"), Family8, {5}},
        {41, QStringLiteral("读取行车记录数据"), Family8, {5}},
        {42, QStringLiteral("图片传输"), Family8, {4}},
        {43, QStringLiteral("开关中控锁"), Family1, {3}},
        {44, QStringLiteral("停止跟踪"), None, {1}},
        {45, QStringLiteral("回传间隔"), Family1, {1, 2}},
        {46, QStringLiteral("车门控制"), Family1, {3}},
        {47, QStringLiteral("停车报警"), Family8, {2}},
        {48, QStringLiteral("更改IP地址"), Family8, {2}},
        {49, QStringLiteral("ACC关时定时发送间隔"), Family1, {1, 2}},
        {50, QStringLiteral("设置GPRS心跳发送时间"), Family1, {2}},
        {51, QStringLiteral("查询终端版本"), Fixed, {3}},
        {52, QStringLiteral("GPRS设置状态"), None, {3}},
        {53, QStringLiteral("远程软件更新"), None, {4}},
        {54, QStringLiteral("下载线路节点"), None, {4}},
        {55, QStringLiteral("取消所有电子围栏"), None, {4}},
        {56, QStringLiteral("采集图像"), Family8Modeless, {2, 4}},
        {57, QStringLiteral("自动回传图片"), Family8, {4}},
        {58, QStringLiteral("即时回传图片"), Family1, {4}},
        {59, QStringLiteral("自动图像的报警触发方式"), Family8, {4}},
        {60, QStringLiteral("设置图像采集器参数"), Family8, {4}},
        {61, QStringLiteral("图像采集器恢复出厂设置"), Family1, {4}},
        {62, QStringLiteral("查询图像采集器设置状态"), Fixed, {4}},
        {63, QStringLiteral("调度短信"), Family8, {3, 5}},
        {64, QStringLiteral("清除里程"), Fixed, {3}},
        {65, QStringLiteral("下载集团电话"), None, {5}},
        {68, QStringLiteral("设置电子围栏"), Family8Modeless, {2}},
        {70, QStringLiteral("电子围栏"), None, {2, 4}},
        {71, QStringLiteral("自定义透传接口"), Family8, {5}},
        {72, QStringLiteral("系统复位"), Fixed, {}},
        {73, QStringLiteral("取消电子围栏"), Fixed, {2, 4}},
        {74, QStringLiteral("查询电子围栏"), Fixed, {2, 4}},
        {75, QStringLiteral("导航指令"), Family8Modeless, {5}},
        {76, QStringLiteral("订阅"), Fixed, {}},
        {77, QStringLiteral("历史数据回传"), Family1, {3}},
        {78, QStringLiteral("更改密码命令"), Family1, {2}},
        {79, QStringLiteral("电话调度"), Family1, {3}},
        {81, QStringLiteral("等距离回报"), Family1, {1}},
        {82, QStringLiteral("设置业务应用电话号码"), Family1, {2}},
        {83, QStringLiteral("手柄设置功能开关"), Family1, {2}},
        {84, QStringLiteral("向车主手机报警功能开关"), Family1, {2}},
        {85, QStringLiteral("设置电子围栏"), None, {}},
        {86, QStringLiteral("设置停车后未设防报检测警时间"), Family1, {2}},
        {87, QStringLiteral("设置主动报警信息配置"), Family8, {2}},
        {88, QStringLiteral("设置自动回传时间间隔"), Family1, {1}},
        {91, QStringLiteral("设置停车设防时间"), Family1, {1}},
        {92, QStringLiteral("设置手机主动报警信息配置"), Family8, {2}},
        {93, QStringLiteral("设置手机主动报警信息配置"), Family1, {}},
        {94, QStringLiteral("设置手机主动报警信息配置"), Family1, {}},
        {95, QStringLiteral("设备自检"), Family1, {2}},
        {96, QStringLiteral("读取事故疑点数据"), Family1, {5}},
        {97, QStringLiteral("读取最近360小时内历史轨迹数据"), Family1, {5}},
        {98, QStringLiteral("查询驾驶员身份"), Fixed, {5}},
        {110, QStringLiteral("疲劳驾驶设置"), Family1, {2, 5}},
        {111, QStringLiteral("远程参数设置与查询"), Family1, {5}},
        {112, QStringLiteral("查询终端密匙"), Fixed, {5}},
        {113, QStringLiteral("登签监控开关"), Family1, {5}},
        {221, QStringLiteral("设置终端GPRS连接方式"), Family1, {2}},
        {222, QStringLiteral("设置电话号码"), Family8, {}},
        {223, QStringLiteral("恢复或解除密码"), Family1, {2}},
        {225, QStringLiteral("设置8PIN串口功能"), Family1, {4}},
        {226, QStringLiteral("中心下发拍照指令"), Family8, {4}},
        {800, QStringLiteral("部标调度短信"), Jt808, {5}},
    };
    return entries;
}

const CommandEntry* FindCommandEntry(int code)
{
    // Built once from CommandEntries, it stores addresses of the list's elements. That holds up
    // only because the list is static and never modified. If two rows shared a code, insert would
    // keep the later one.
    static const QHash<int, const CommandEntry*> byCode = [] {
        QHash<int, const CommandEntry*> index;
        for (const CommandEntry& entry : CommandEntries()) {
            index.insert(entry.code, &entry);
        }
        return index;
    }();
    // An unknown code, such as 66, gives nullptr rather than a default entry.
    return byCode.value(code, nullptr);
}

QString CommandEntryName(int code)
{
    // Field width 2 with '0' padding is a minimum, not a cut: 5 gives "dxBarButton_CMD05", while
    // 800 gives "dxBarButton_CMD800".
    return QStringLiteral("dxBarButton_CMD%1").arg(code, 2, 10, QLatin1Char('0'));
}

std::optional<int> CodeOfEntryName(const QString& name)
{
    // Only the first "CMD" counts, matched case-sensitively. For "dxBarButton_CMD05" it sits at
    // index 12, so the text after it is "05" and the result is 5. A group name such as
    // "dxBarSubItem_CMD03" also yields 3, so a group name is not told apart from an entry name
    // here.
    const qsizetype at = name.indexOf(u"CMD");
    if (at < 0) {
        return std::nullopt;
    }
    bool isNumber = false;
    const int code = name.mid(at + 3).toInt(&isNumber);
    // Trailing text after the digits, as in "CMD05x", makes toInt fail, which gives nothing rather
    // than a partial number.
    return isNumber ? std::optional<int>(code) : std::nullopt;
}

QString CommandGroupCaption(int group)
{
    static const QStringList captions = {QStringLiteral("远程呼叫指令"), QStringLiteral("远程设置指令"), QStringLiteral("远程控制指令"),
                                         QStringLiteral("高级应用指令"), QStringLiteral("专题应用指令")};
    // Groups count from 1, so group 3 reads captions.at(2). Zero, negatives and anything above
    // CommandGroupCount give an empty string instead of reading out of range.
    return group >= 1 && group <= CommandGroupCount ? captions.at(group - 1) : QString();
}

QString CommandGroupName(int group)
{
    // Same two-digit padding as CommandEntryName, with group 2 giving "dxBarSubItem_CMD02".
    return QStringLiteral("dxBarSubItem_CMD%1").arg(group, 2, 10, QLatin1Char('0'));
}

const QList<QuickCommand>& QuickCommands()
{
    // Each pair is a caption and a code. The caption is stored here and not looked up in
    // CommandEntries; each code listed does have a row there.
    static const QList<QuickCommand> commands = {{QStringLiteral("开关中控锁"), 46},
                                                 {QStringLiteral("油电控制"), 11},
                                                 {QStringLiteral("监听"), 16},
                                                 {QStringLiteral("冷启动"), 7},
                                                 {QStringLiteral("清除或提取密码"), 21}};
    return commands;
}
