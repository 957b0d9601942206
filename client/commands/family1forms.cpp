/*
 * Describes the first command family's parameter forms as data: for each code, the inputs shown,
 * the payload fields built from them and any rules linking inputs. Family1Forms returns them as
 * one list, built by chaining the CommandFormDefinition setters on form(code). The item lists and
 * hint cases above the return feed those chains. For a List sent with Index or IndexPlusOne, an
 * item's position in its list is the value sent, so reordering items changes the payload.
 */
#include "carinfo.h"
#include "commandformdefinition.h"

namespace {

using enum CommandFamily;

// Unit captions shown beside spins.
const QString Seconds = QStringLiteral("秒");
const QString Minutes = QStringLiteral("分钟");
const QString Hours = QStringLiteral("小时");
// Shared label for the phone text inputs of forms 16, 23, 28, 82 and 93.
const QString Phone = QStringLiteral("电话号码");
// Four-digit year with dashes and colons, used for form 77's start moment.
const QString LongMoment = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Two-digit year with every part joined by colons, used by forms 96 and 97, whose start opens at
// the current moment.
const QString ShortMoment = QStringLiteral("yy:MM:dd:HH:mm:ss");

// Every form here belongs to Family1, so only the code varies.
CommandFormDefinition form(int code)
{
    return {code, Family1};
}

} // namespace

// Form 81's stop box disables count and distance, and because the rule restores, unticking gives
// them back their opening texts. Form 110's off box disables the driving spin and forces its
// minimum and value to 0, so 0 is sent; unticking brings back 30 and 240. Form 110's rest spin is
// always disabled, so it keeps its opening 20.
QList<CommandFormDefinition> Family1Forms()
{
    // Form 3's first list: with Index, item 0 sends 0 and item 1 sends 1.
    const QStringList a1 = {QStringLiteral("支持断电断油"), QStringLiteral("不支持断电断油")};
    // Form 3's second list, also sent by position.
    const QStringList a2 = {QStringLiteral("打开自动监控"), QStringLiteral("关闭自动监控")};
    // Form 5 sends IndexPlusOne, so these four items send 1 to 4, and the preset first item sends
    // 1.
    const QStringList a3 = {QStringLiteral("允许打出　允许接听"), QStringLiteral("允许打出　禁止接听"), QStringLiteral("禁止打出　允许接听"),
                            QStringLiteral("禁止打出　禁止接听")};
    // Form 11, sent by position; the preset first item sends 0.
    const QStringList a4 = {QStringLiteral("恢复油电供应"), QStringLiteral("断开油电供应")};
    // Form 34: ten items sent as 0 to 9.
    const QStringList a5 = {QStringLiteral("取消所有自定义报警"), QStringLiteral("车门开"), QStringLiteral("发动机运转"), QStringLiteral("ACC开"),
                            QStringLiteral("主机由后备电池供电"), QStringLiteral("高电平传感器1高"), QStringLiteral("高电平传感器2高"),
                            QStringLiteral("低电平传感器1搭铁"), QStringLiteral("低电平传感器2搭铁"), QStringLiteral("查询自定义设置")};
    // Form 35, sent by position.
    const QStringList a6 = {QStringLiteral("流量计数器清零"), QStringLiteral("查询流量")};
    // Form 36, sent by position.
    const QStringList a7 = {QStringLiteral("标准记录模式"), QStringLiteral("X记录模式")};
    // Form 43: nine items sent as 0 to 8.
    const QStringList a8 = {QStringLiteral("中控锁开锁"), QStringLiteral("中控锁关锁"), QStringLiteral("设防"), QStringLiteral("撤防"),
                            QStringLiteral("打开刹车锁门功能"), QStringLiteral("取消刹车锁门功能"), QStringLiteral("打开强制锁门功能"),
                            QStringLiteral("关闭强制锁门功能，打开预警状态"), QStringLiteral("关闭强制锁门功能，关闭预警状态")};
    // Form 46, sent by position.
    const QStringList a9 = {QStringLiteral("关门"), QStringLiteral("开门")};
    // Form 58's image format, sent after the camera number 1 to 4.
    const QStringList a10 = {QStringLiteral("320*240"), QStringLiteral("640*480")};
    // Form 82 opens this unlabelled list with nothing chosen, so left untouched it sends the Index
    // of none, -1.
    const QStringList a11 = {QStringLiteral("设置医疗求助电话号码"), QStringLiteral("设置故障求助电话号码"), QStringLiteral("设置信息求助电话号码")};
    // Shared by forms 83 and 84. Both open with nothing chosen, so an untouched list sends -1.
    const QStringList a12 = {QStringLiteral("禁止"), QStringLiteral("允许")};
    // Form 93's number kind, opening with nothing chosen like form 82.
    const QStringList a13 = {QStringLiteral("设置本机号码"), QStringLiteral("设置一键通电话号码"), QStringLiteral("设置第一设防电话号码"),
                             QStringLiteral("设置第二设防电话号码"), QStringLiteral("设置特权服务中心号")};
    // Form 94, opening with nothing chosen.
    const QStringList a14 = {QStringLiteral("撤防"), QStringLiteral("设防"), QStringLiteral("人工预警"), QStringLiteral("自动预警")};
    // Form 95, opening with nothing chosen.
    const QStringList a15 = {QStringLiteral("下次启动时上报启动信息"), QStringLiteral("下次启动时定位上报启动信息"),
                             QStringLiteral("下次启动时不上报启动信息")};
    // Form 111's parameter types, sent with IndexPlusOne so they number 1 to 18. The mode choice
    // opens on button 0, which disables the value text and sends "1" and the type number. The
    // second button sends "2", the type number and the Base64 of the value's GBK bytes.
    const QStringList a16 = {QStringLiteral("车辆识别代号"), QStringLiteral("车牌号码"), QStringLiteral("车牌分类"), QStringLiteral("驾驶员代码"),
                             QStringLiteral("驾驶证证号"), QStringLiteral("MDT主机ID（只能读）"), QStringLiteral("固件版本号（只能读）"),
                             QStringLiteral("初次安装日期"), QStringLiteral("实时时钟"), QStringLiteral("运营管理中心UDP IP地址、端口"),
                             QStringLiteral("运营管理中心TCP IP地址、端口"), QStringLiteral("短消息服务中心号码"),
                             QStringLiteral("运营管理中心短消息服务号码一"), QStringLiteral("运营管理中心短消息服务号码二"),
                             QStringLiteral("运营管理中心备用IP"), QStringLiteral("车辆里程表脉冲系数(HB专用)"),
                             QStringLiteral("速度类型设置:1GPS,０传感器(HB专用)"), QStringLiteral("上传GPS开关量:0不上传,1上传(HB专用)")};
    // Form 113, sent by position.
    const QStringList a17 = {QStringLiteral("关闭"), QStringLiteral("开启")};
    // Form 221, sent by position.
    const QStringList a18 = {QStringLiteral("UDP"), QStringLiteral("TCP (T+U)")};
    // Form 223, sent by position.
    const QStringList a19 = {QStringLiteral("恢复看车密码"), QStringLiteral("解除看车密码"), QStringLiteral("开启无GSM报警"),
                             QStringLiteral("关闭无GSM报警")};
    // Form 225, sent by position.
    const QStringList a20 = {QStringLiteral("手柄功能"), QStringLiteral("图像采集功能"), QStringLiteral("透传功能")};
    using Fill = HintCase::Fill;
    // For form 111, the chosen type index picks the value's label. Indexes 5, 6, 9 and 10 also
    // choose the mode's first button, which disables the value; index 7 fills the value with today
    // and 8 with now. E.g. type index 3 sends type 4 and shows the six-digit hint above the value.
    const QList<HintCase> parameterHints = {
        {{0}, QStringLiteral("最长17位")},
        {{1, 2}, QStringLiteral("最长12位")},
        {{3}, QStringLiteral("最长6数字")},
        {{4}, QStringLiteral("最长18位")},
        {{5, 6, 9, 10}, QStringLiteral("只作查询用"), true},
        {{7}, QStringLiteral("请这样输入：年-月-日：如2010-01-01"), false, Fill::Today},
        {{8}, QStringLiteral("请这样输入：2001-10-21 15:25:45"), false, Fill::Now},
        {{11, 12, 13}, QStringLiteral("最长15位")},
    };
    // Form 77's start opens at this fixed moment rather than now and is sent in LongMoment's
    // format.
    const QDateTime designMoment(QDate(2004, 11, 18), QTime(0, 0));

    // Forms 1, 2, 32, 33 and 45 limit their interval by a vehicle minimum: SMS for 1 and 2, TCP
    // for 32, UDP for 33 and 45. While the interval lock is on, a vehicle minimum of 30 turns a
    // typed 10 into 30. Form 25's mileage is set to 1 when its title contains the query word.
    // Forms 78, 79, 81, 82 and 93 send text as typed, while 4, 16, 23 and 28 trim it.
    return {
        form(1).with({Spin(u"interval"_qs, QStringLiteral("时间间隔"), 3, 65535, 60).withUnit(Seconds),
                      Spin(u"count"_qs, QStringLiteral("回传次数"), 0, 99999, 10)})
            .sending({Number(u"interval"_qs).limitedBy(&TCarInfo::reportIntervalSms), Number(u"count"_qs)}),
        form(2).with({Spin(u"interval"_qs, QStringLiteral("时间间隔"), 3, 65535, 60).withUnit(Seconds)})
            .sending({Number(u"interval"_qs).limitedBy(&TCarInfo::reportIntervalSms)}),
        form(3).with({List(u"p1"_qs, QStringLiteral("参数1"), a1, 0), List(u"p2"_qs, QStringLiteral("参数2"), a2, 0)})
            .sending({Index(u"p1"_qs), Index(u"p2"_qs)}),
        form(4).with({Text(u"number"_qs, QStringLiteral("监控中心短信号码"))}).sending({Trimmed(u"number"_qs)}),
        form(5).with({List(u"call"_qs, QStringLiteral("通话指令"), a3, 0)}).sending({IndexPlusOne(u"call"_qs)}),
        form(11).with({List(u"power"_qs, QStringLiteral("油电控制"), a4, 0)}).sending({Index(u"power"_qs)}),
        form(13).with({Spin(u"group"_qs, QStringLiteral("分组号"), 0, 65535)}).sending({Number(u"group"_qs)}),
        form(16).with({Text(u"phone"_qs, Phone)}).sending({Trimmed(u"phone"_qs)}),
        form(23).with({Text(u"phone"_qs, Phone)}).sending({Trimmed(u"phone"_qs)}),
        form(25).with({Spin(u"mileage"_qs, QStringLiteral("里程设置"), 0, 5000000)}).sending({Number(u"mileage"_qs)}).queryTitleSets(u"mileage"_qs),
        form(28).with({Text(u"phone"_qs, Phone)}).sending({Trimmed(u"phone"_qs)}),
        form(30).with({Spin(u"word"_qs, QStringLiteral("控制字"), 0, 511)}).sending({Number(u"word"_qs)}),
        form(32).with({Spin(u"interval"_qs, QStringLiteral("记录间隔"), 1, 65535, 60).withUnit(Seconds),
                       Spin(u"count"_qs, QStringLiteral("记录数目"), 1, 16, 10)})
            .sending({Number(u"interval"_qs).limitedBy(&TCarInfo::reportIntervalTcp), Number(u"count"_qs)}),
        form(33).with({Spin(u"interval"_qs, QStringLiteral("记录间隔"), 1, 65535, 60).withUnit(Seconds),
                       Spin(u"count"_qs, QStringLiteral("记录数目"), 1, 16, 10)})
            .sending({Number(u"interval"_qs).limitedBy(&TCarInfo::reportIntervalUdp), Number(u"count"_qs)}),
        form(34).with({List(u"info"_qs, QStringLiteral("信息设置"), a5, 0)}).sending({Index(u"info"_qs)}),
        form(35).with({List(u"query"_qs, QStringLiteral("查询命令"), a6, 0)}).sending({Index(u"query"_qs)}),
        form(36).with({List(u"mode"_qs, QStringLiteral("回传模式"), a7, 0)}).sending({Index(u"mode"_qs)}),
        form(43).with({List(u"control"_qs, QStringLiteral("控制指令"), a8, 0)}).sending({Index(u"control"_qs)}),
        form(45).with({Spin(u"interval"_qs, QStringLiteral("时间间隔"), 0, 99999, 60).withUnit(Seconds)})
            .sending({Number(u"interval"_qs).limitedBy(&TCarInfo::reportIntervalUdp)}),
        form(46).with({List(u"door"_qs, QStringLiteral("车门控制"), a9, 0)}).sending({Index(u"door"_qs)}),
        form(49).with({Spin(u"interval"_qs, QStringLiteral("发送间隔"), 0, 99999, 3).withUnit(Minutes)}).sending({Number(u"interval"_qs)}),
        form(50).with({Spin(u"interval"_qs, QStringLiteral("发送间隔"), 1, 255, 3).withUnit(Minutes)}).sending({Number(u"interval"_qs)}),
        form(58).with({Spin(u"camera"_qs, QStringLiteral("摄像头"), 1, 4, 1), List(u"format"_qs, QStringLiteral("图像格式"), a10, 0)})
            .sending({Number(u"camera"_qs), Index(u"format"_qs)}),
        form(61).with({Spin(u"camera"_qs, QStringLiteral("摄像头序号"), 0, 511, 1)}).sending({Number(u"camera"_qs)}),
        form(77).titled(QStringLiteral("历史数据回传"))
            .with({Moment(u"start"_qs, QStringLiteral("开始时间"), designMoment)})
            .sending({MomentAs(u"start"_qs, LongMoment)}),
        form(78).titled(QStringLiteral("更改密码")).with({Text(u"password"_qs, QStringLiteral("请输入新密码"))}).sending({AsTyped(u"password"_qs)}),
        form(79).titled(QStringLiteral("电话调度")).with({Text(u"phone"_qs, QStringLiteral("要终端回拔的电话号码"))}).sending({AsTyped(u"phone"_qs)}),
        form(81).titled(QStringLiteral("等距离回传"))
            .with({Text(u"count"_qs, QStringLiteral("上报的信息条数"), 0, QStringLiteral("10")),
                   Text(u"distance"_qs, QStringLiteral("回传间距（米）"), 0, QStringLiteral("1000")), Check(u"stop"_qs, QStringLiteral("停止"))})
            .sending({AsTyped(u"count"_qs), AsTyped(u"distance"_qs)})
            .ruled({Disables(u"stop"_qs, {u"count"_qs, u"distance"_qs}).restoring()}),
        form(82).titled(QStringLiteral("设置业务应用电话号码"))
            .with({List(u"kind"_qs, {}, a11), Text(u"phone"_qs, Phone)})
            .sending({Index(u"kind"_qs), AsTyped(u"phone"_qs)}),
        form(83).titled(QStringLiteral("手柄设置功能开关"))
            .with({List(u"switch"_qs, QStringLiteral("手柄设置功能开关"), a12)})
            .sending({Index(u"switch"_qs)}),
        form(84).titled(QStringLiteral("向车主手机报警功能开关"))
            .with({List(u"switch"_qs, QStringLiteral("开关配置"), a12)})
            .sending({Index(u"switch"_qs)}),
        form(86).titled(QStringLiteral("设置停车后未设防报检测警时间"))
            .with({Spin(u"minutes"_qs, QStringLiteral("报警检测时间"), 0, 255).withUnit(Minutes)})
            .sending({Number(u"minutes"_qs)}),
        form(88).titled(QStringLiteral("设置自动回传时间间隔"))
            .with({Spin(u"hours"_qs, QStringLiteral("自动回传时间间隔"), 0, 255).withUnit(Hours)})
            .sending({Number(u"hours"_qs)}),
        form(91).titled(QStringLiteral("设置停车自动锁车时间"))
            .with({Spin(u"minutes"_qs, QStringLiteral("停车自动锁车时间"), 0, 255).withUnit(Minutes)})
            .sending({Number(u"minutes"_qs)}),
        form(93).titled(QStringLiteral("设置Kelvra业务应用电话号码"))
            .with({List(u"kind"_qs, {}, a13), Text(u"phone"_qs, Phone)})
            .sending({Index(u"kind"_qs), AsTyped(u"phone"_qs)}),
        form(94).titled(QStringLiteral("设置预警应用功能")).with({List(u"control"_qs, QStringLiteral("控制指令"), a14)}).sending({Index(u"control"_qs)}),
        form(95).titled(QStringLiteral("设备自检指令")).with({List(u"check"_qs, QStringLiteral("设备自检指令"), a15)}).sending({Index(u"check"_qs)}),
        form(96).titled(QStringLiteral("读取事故疑点数据"))
            .with({Spin(u"number"_qs, QStringLiteral("疑点序号"), 0, 10), MomentNow(u"start"_qs, QStringLiteral("开始时间"))})
            .sending({Number(u"number"_qs), MomentAs(u"start"_qs, ShortMoment)}),
        form(97).titled(QStringLiteral("读取最近360小时内历史轨迹数据"))
            .with({MomentNow(u"start"_qs, QStringLiteral("开始时间")), Spin(u"count"_qs, QStringLiteral("读取记录条数"), 0, 60)})
            .sending({MomentAs(u"start"_qs, ShortMoment), Number(u"count"_qs)}),
        form(110).titled(QStringLiteral("疲劳驾驶设置"))
            .with({Spin(u"driving"_qs, QStringLiteral("最大连续驾驶时间"), 30, 65535, 240).stepping(5).withUnit(Minutes),
                   Spin(u"rest"_qs, QStringLiteral("最小连续休息时间"), 15, 255, 20).withUnit(Minutes).disabledAlways(),
                   Check(u"off"_qs, QStringLiteral("禁止检测"))})
            .sending({Number(u"driving"_qs), Number(u"rest"_qs)})
            .ruled({Disables(u"off"_qs, {u"driving"_qs}).restoring().forcing(0)}),
        form(111).titled(QStringLiteral("远程参数设置与查询"))
            .with({List(u"type"_qs, QStringLiteral("参数类型"), a16), Choice(u"mode"_qs, {QStringLiteral("查询"), QStringLiteral("设置")}, 0),
                   Text(u"value"_qs, QStringLiteral("参数"))})
            .sending({Literal(u"2"_qs), IndexPlusOne(u"type"_qs), Base64Of(u"value"_qs)})
            .sendingWhen(u"mode"_qs, 0, QList<PayloadField>{Literal(u"1"_qs), IndexPlusOne(u"type"_qs)})
            .ruled({Disables(u"mode"_qs, {u"value"_qs}, 0), HintsBy(u"type"_qs, u"value"_qs, u"mode"_qs, parameterHints)}),
        form(113).titled(QStringLiteral("登签监控开关")).with({List(u"control"_qs, QStringLiteral("控制指令"), a17)}).sending({Index(u"control"_qs)}),
        form(221).titled(QStringLiteral("GPRS连接方式")).with({List(u"mode"_qs, QStringLiteral("GPRS连接方式"), a18)}).sending({Index(u"mode"_qs)}),
        form(223).titled(QStringLiteral("远程解除或恢复密码")).with({List(u"action"_qs, QStringLiteral("安防操作"), a19)}).sending({Index(u"action"_qs)}),
        form(225).titled(QString()).with({List(u"function"_qs, QStringLiteral("设置8PIN串口功能"), a20)}).sending({Index(u"function"_qs)}),
    };
}
