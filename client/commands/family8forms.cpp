/*
 * Describes the eighth command family's parameter forms and the single JT808 form as data. Helper
 * functions build repeated input sets: fence corners with their coordinate fields, per-bit lists
 * for codes 27 and 29, status boxes for 87 and phone-alarm boxes for 92. Their keys carry bit
 * numbers, so keysDown can list them from the highest bit down. Family8Forms and Jt808Forms chain
 * the CommandFormDefinition setters per code. Where a query or cancel box exists, a sendingWhen
 * variant swaps the payload for fixed text and a Disables rule greys out the inputs it ignores.
 */
#include "commandformdefinition.h"

namespace {

using enum CommandFamily;

// Unit captions; Speed labels the values that Knots fields send converted to knots.
const QString Seconds = QStringLiteral("秒");
const QString Speed = QStringLiteral("km/h");
// Caption of the query box shared by forms 18, 24, 27, 31, 39 and 40.
const QString Query = QStringLiteral("查询设置");
// Refusal message of the ValidIp checks on forms 17 and 48.
const QString IpRefused = QStringLiteral("指定的中心地址IP不合法！");
// Largest longitude and latitude the Decimal inputs accept. They fit exactly the 10 and 9
// characters boxFields keeps: "179.999999" and "89.999999".
constexpr double MaxLongitude = 179.999999;
constexpr double MaxLatitude = 89.999999;
// Corner keys in payload order: low longitude, low latitude, high longitude, high latitude. Form
// 12 also disables these four.
const QStringList Box = {u"lngLow"_qs, u"latLow"_qs, u"lngHigh"_qs, u"latHigh"_qs};

CommandFormDefinition form(int code)
{
    // Every form built with this helper is Family8; Jt808Forms builds its form directly.
    return {code, Family8};
}

// The four corners of a fence.
QList<CommandInput> boxInputs()
{
    // Input order matches Box, so these inputs and boxFields line up key for key.
    return {Decimal(Box[0], QStringLiteral("经度下限"), MaxLongitude), Decimal(Box[1], QStringLiteral("纬度下限"), MaxLatitude),
            Decimal(Box[2], QStringLiteral("经度上限"), MaxLongitude), Decimal(Box[3], QStringLiteral("纬度上限"), MaxLatitude)};
}

QList<PayloadField> boxFields()
{
    // Longitudes keep up to 10 characters and latitudes 9. E.g. a longitude whose shortest form is
    // 116.40739123 is sent as "116.407391".
    return {Coordinate(Box[0], 10), Coordinate(Box[1], 9), Coordinate(Box[2], 10), Coordinate(Box[3], 9)};
}

// Keys "<prefix><from>" down to "<prefix><to>".
QStringList keysDown(const QString& prefix, int from, int to)
{
    QStringList keys;
    // from must not be below to, or the list is empty. E.g. ("c", 7, 0) gives c7, c6 ... c0, eight
    // keys, so payload digits run from the highest bit down.
    for (int bit = from; bit >= to; --bit) {
        keys << prefix + QString::number(bit);
    }
    return keys;
}

// Code 27: per bit, a control list and a setting list.
QList<CommandInput> transmissionInputs()
{
    struct Bit {
        QString control;
        QStringList controlItems;
        QString setting;
        QStringList settingItems;
    };
    // Item lists shared by several bits. Each list sends its index as one digit, so only item
    // order matters to the payload.
    const QStringList sensor = {QStringLiteral("与传感器无关"), QStringLiteral("受控于传感器状态")};
    const QStringList highSensor = {QStringLiteral("传感器高上传"), QStringLiteral("传感器悬空上传")};
    const QStringList lowSensor = {QStringLiteral("传感器低上传"), QStringLiteral("传感器悬空上传")};
    // Listed from bit 0 (ACC) to bit 7 (backup supply).
    const QList<Bit> bits = {
        {QStringLiteral("ACC控制位"), {QStringLiteral("与ACC无关"), QStringLiteral("受控于ACC状态")}, QStringLiteral("ACC设置"),
         {QStringLiteral("ACC开时上传"), QStringLiteral("ACC关时上传")}},
        {QStringLiteral("高电平控制位1"), sensor, QStringLiteral("高电平设置1"), highSensor},
        {QStringLiteral("发动机控制位"), {QStringLiteral("与发动机无关"), QStringLiteral("受控于发动机状态")}, QStringLiteral("发动机设置"),
         {QStringLiteral("发动机运转上传"), QStringLiteral("发动机停止上传")}},
        {QStringLiteral("高电平控制位2"), sensor, QStringLiteral("高电平设置2"), highSensor},
        {QStringLiteral("低电平控制位1"), sensor, QStringLiteral("低电平设置1"), lowSensor},
        {QStringLiteral("低电平控制位2"), sensor, QStringLiteral("低电平设置2"), lowSensor},
        {QStringLiteral("门开关控制位"), {QStringLiteral("与门开关无关"), QStringLiteral("受控于门开关状态")}, QStringLiteral("门开关设置"),
         {QStringLiteral("开门时上传"), QStringLiteral("关门时上传")}},
        {QStringLiteral("后备电源控制"), {QStringLiteral("与后备电源无关"), QStringLiteral("受控于后备电源状态")}, QStringLiteral("后备电源设置"),
         {QStringLiteral("后备电源供电上传"), QStringLiteral("电瓶供电上传")}},
    };
    // The query box, then the alarm-count list, which opens on its second item. Form 27 sends "1",
    // the count index, then the control digits and the setting digits, each from bit 7 to bit 0.
    // E.g. only ACC controlled gives controls "00000001". A ticked query sends
    // "0,0,00000000,00000000" and disables all sixteen bit lists.
    QList<CommandInput> inputs = {Check(u"query"_qs, Query), List(u"count"_qs, QStringLiteral("报警次数设置"),
                                                                   {QStringLiteral("报警3次"), QStringLiteral("报警1次")}, 1)};
    // For each bit the control list is appended before the setting list, keyed c<bit> and s<bit>;
    // every list opens on item 0.
    for (qsizetype bit = 0; bit < bits.size(); ++bit) {
        inputs << List(u"c"_qs + QString::number(bit), bits[bit].control, bits[bit].controlItems, 0)
               << List(u"s"_qs + QString::number(bit), bits[bit].setting, bits[bit].settingItems, 0);
    }
    return inputs;
}

// Code 29: bits 3 to 7.
QList<CommandInput> outputSwitchInputs()
{
    // Listed from bit 3 to bit 7; entry i gets key b<i+3>.
    const QList<std::pair<QString, QStringList>> bits = {
        {QStringLiteral("GPS休眠控制"), {QStringLiteral("打开GPS休眠控制"), QStringLiteral("关闭GPS休眠控制")}},
        {QStringLiteral("GPS输出控制"), {QStringLiteral("打开GPS信息输出"), QStringLiteral("关闭GPS信息输出")}},
        {QStringLiteral("GPRS传输控制"), {QStringLiteral("打开GPRS传输"), QStringLiteral("关闭GPRS传输")}},
        {QStringLiteral("短信发送控制"), {QStringLiteral("关闭短信发送"), QStringLiteral("打开短信发送")}},
        {QStringLiteral("安防报警控制"), {QStringLiteral("打开安防报警控制"), QStringLiteral("关闭安防报警控制")}},
    };
    QList<CommandInput> inputs;
    for (qsizetype i = 0; i < bits.size(); ++i) {
        // Each list opens on its second item, so an untouched form 29 sends the digits "11111" and
        // then the literal "1".
        inputs << List(u"b"_qs + QString::number(i + 3), bits[i].first, bits[i].second, 1);
    }
    return inputs;
}

// Code 87: six groups of four status bits; a box without caption cannot be ticked.
QList<CommandInput> statusBitInputs()
{
    // Rows are the groups f1 to f6 and columns the bits b0 to b3; an empty caption marks a bit
    // that cannot be set.
    const QList<QStringList> groups = {
        {QStringLiteral("主电掉电"), QStringLiteral("振动报警"), QStringLiteral("登录密码错误"), QStringLiteral("未设防报警")},
        {QStringLiteral("劫警"), QStringLiteral("盗警"), QStringLiteral("拖吊"), QStringLiteral("越界")},
        {QStringLiteral("备电掉电"), QStringLiteral("超速报警"), QStringLiteral("汽车点火"), QStringLiteral("车门打开")},
        {QStringLiteral("主电池电压低"), QStringLiteral("手柄故障"), QStringLiteral("GPS接收机故障"), QStringLiteral("GPS长时间不定位")},
        {QStringLiteral("手机布防"), QStringLiteral("停车报警"), QString(), QStringLiteral("设防")},
        {QStringLiteral("重载"), QString(), QString(), QString()},
    };
    QList<CommandInput> inputs;
    for (qsizetype group = 0; group < groups.size(); ++group) {
        for (qsizetype bit = 0; bit < 4; ++bit) {
            const QString caption = groups[group][bit];
            // Keys run f1b0 ... f6b3, the same names statusBitFields rebuilds.
            CommandInput box = Check(QStringLiteral("f%1b%2").arg(group + 1).arg(bit), caption);
            if (caption.isEmpty()) {
                // Keeping the uncaptioned box disabled keeps it out of its group's sum.
                box.disabledAlways();
            }
            inputs << box;
        }
    }
    return inputs;
}

QList<PayloadField> statusBitFields()
{
    QList<PayloadField> fields;
    for (int group = 1; group <= 6; ++group) {
        const QString prefix = QStringLiteral("f%1b").arg(group);
        // One BitSum per group, weighting b0 to b3 as 1, 2, 4 and 8. E.g. group 2 with b0 and b3
        // ticked sends 9. Group 5 reaches at most 11 because its b2 is disabled, and group 6 sends
        // only 0 or 1.
        fields << BitSum({prefix + u"0"_qs, prefix + u"1"_qs, prefix + u"2"_qs, prefix + u"3"_qs});
    }
    return fields;
}

// Code 92: boxes 24 down to 1, all ticked.
QList<CommandInput> phoneAlarmBoxes()
{
    // Captions from b24 downward: the fifteen names cover b24 to b10, and b9 to b1 get the
    // placeholder caption.
    const QStringList captions = {QStringLiteral("温度报警"), QStringLiteral("紧急报警"), QStringLiteral("电瓶拆除报警"),
                                  QStringLiteral("密码错误报警"), QStringLiteral("盗警"), QStringLiteral("GPS接收机故障"),
                                  QStringLiteral("GSP天线短路报警"), QStringLiteral("GPS天线开路报警"), QStringLiteral("非法点火报警"),
                                  QStringLiteral("超速报警"), QStringLiteral("禁止驶出越界报警"), QStringLiteral("禁止驶入越界报警"),
                                  QStringLiteral("GPRS阻塞报警"), QStringLiteral("电压异常报警"), QStringLiteral("自定义报警")};
    QList<CommandInput> inputs;
    for (int number = 24; number >= 1; --number) {
        // b24 maps to position 0 and b10 to 14; from b9 on the position is 15 or more, past the
        // list.
        const qsizetype at = 24 - number;
        // Every box opens ticked, at value 1.
        inputs << Check(u"b"_qs + QString::number(number), at < captions.size() ? captions[at] : QStringLiteral("无")).startingAt(1);
    }
    return inputs;
}

} // namespace

// The drop-down lists and the shared input and field lists are assembled before the return because
// several forms need them. Forms 26 and 47 send "0" in place of their value while their cancel box
// is ticked. Form 40 sends "1" and the interval, or "0,0" for a query.
QList<CommandFormDefinition> Family8Forms()
{
    // Form 8's condition. Form 8 sends both speed limits in knots, each 0 while its cancel box is
    // ticked, then the condition index, then the duration, which is also 0 while its box is
    // ticked. E.g. the opening 80 km/h becomes 43 knots, and the maximum 472 becomes 255.
    const QStringList b1 = {QStringLiteral("虚拟查询"), QStringLiteral("定位数据有效时速度有效"), QStringLiteral("不论定位数据是否有效速度都有效")};
    // Form 9's alarm setting; the duration before it is sent as 0 while the cancel box is ticked.
    const QStringList b2 = {QStringLiteral("查询现有设置"), QStringLiteral("取消越界报警，改为防爆功能"),
                            QStringLiteral("取消防爆功能，改为越界报警，触发报警后启动自动监控"),
                            QStringLiteral("取消防爆功能，改为越界报警，触发报警后不启动自动监控")};
    // Form 10's alarm information, sent by position 0 to 9 and followed by the duration and the
    // trigger index.
    const QStringList b3 = {QStringLiteral("取消所有自定义报警"), QStringLiteral("车门开"), QStringLiteral("发动机运转"), QStringLiteral("ACC开"),
                            QStringLiteral("主机由后备电池供电"), QStringLiteral("高电平传感器1高"), QStringLiteral("高电平传感器2高"),
                            QStringLiteral("低电平传感器1搭铁"), QStringLiteral("低电平传感器2搭铁"),
                            QStringLiteral("虚拟设置，不改变任何自定义报警设置，用于中心查询自定义报警设置")};
    // Form 10's trigger, positions 0 to 6.
    const QStringList b4 = {QStringLiteral("取消该信息自定义报警"), QStringLiteral("被定义信息产生后触发报警"),
                            QStringLiteral("被定义信息撤销后触发报警"), QStringLiteral("被定义信息产生并保持触发报警"),
                            QStringLiteral("被定义信息撤销并保持触发报警"), QStringLiteral("被定义信息产生或撤销后触发报警"),
                            QStringLiteral("被定义信息产生或撤销并保持触发报警")};
    // Form 12's condition, sent by position 0 to 5 after the fence number.
    const QStringList b5 = {QStringLiteral("禁止该围栏"), QStringLiteral("GPS定位数据有效时启用，禁止车辆驶出围栏"),
                            QStringLiteral("不论GPS数据是否有效都启用，禁止车辆驶出围栏"), QStringLiteral("GPS定位数据有效时启用，禁止车辆驶入围栏"),
                            QStringLiteral("不论GPS数据是否有效都启用，禁止车辆驶入围栏"), QStringLiteral("返回围栏信息")};
    // Form 22's condition. Its heading says an empty phone stands for all numbers, and the phone
    // is sent trimmed.
    const QStringList b6 = {QStringLiteral("查询设置"), QStringLiteral("允许打入打出"), QStringLiteral("禁止打入打出")};
    // Form 38's data operation; the road data goes out trimmed, at most 256 characters.
    const QStringList b8 = {QStringLiteral("清除整条道路数据"), QStringLiteral("读道路数据"), QStringLiteral("写道路数据")};
    // Form 42's mode, sent by position before the module and picture numbers.
    const QStringList b9 = {QStringLiteral("查询所有图片索引"), QStringLiteral("设置拍摄的图片格式"), QStringLiteral("请求回传图片数据"),
                            QStringLiteral("即时拍摄、回传")};
    // Form 42's picture format, sent by position last.
    const QStringList b10 = {QStringLiteral("320x240低分辨率"), QStringLiteral("320x240高分辨率"), QStringLiteral("640x480低分辨率"),
                             QStringLiteral("640x480高分辨率")};
    // Form 48's parameter type, sent with IndexPlusOne: UDP 1, TCP 2.
    const QStringList b11 = {QStringLiteral("UDP参数"), QStringLiteral("TCP参数")};
    // Form 56's operation, sent first.
    const QStringList b12 = {QStringLiteral("设置电子围栏"), QStringLiteral("取消电子围栏"), QStringLiteral("查询电子围栏")};
    // Form 56's condition, sent after the four corners.
    const QStringList b13 = {QStringLiteral("驶出围栏报警"), QStringLiteral("驶入围栏报警"), QStringLiteral("驶入驶出围栏报警"),
                             QStringLiteral("禁止围栏报警")};
    // Form 60's parameter, sent with IndexPlusOne as 1 to 4. Its MaximumBy rule caps the value at
    // 255 for the first item and at 127 for any later one.
    const QStringList b14 = {QStringLiteral("设置亮度"), QStringLiteral("设置对比度"), QStringLiteral("设置色饱和度"), QStringLiteral("设置色调")};
    // Form 92's operation list opens with nothing chosen and shows the first item's own text.
    // IndexOrZero then sends 0, the same as choosing that first item.
    const QStringList b15 = {QStringLiteral("虚拟查询"), QStringLiteral("设置第1个特定短信报警号码"), QStringLiteral("设置第2个特定短信报警号码"),
                             QStringLiteral("设置第3个特定短信报警号码"), QStringLiteral("设置第4个特定短信报警号码"),
                             QStringLiteral("清除特定短信报警号码")};
    // Form 59's three lists each send one digit, 0 or 1. E.g. robbery uploaded, high not, low
    // uploaded gives "101".
    const QStringList upload = {QStringLiteral("不上传"), QStringLiteral("上传")};
    // Form 57 sends "1111" and then one digit per camera, so cameras 1 and 3 open gives
    // "11111010". Its cancel box sends "0,11110000" instead.
    const QStringList camera = {QStringLiteral("关闭"), QStringLiteral("打开")};

    // Form 12: the all-fences box swaps the payload for the fixed zero text and disables the
    // condition, the fence number and the corners.
    QList<CommandInput> fence = {Check(u"all"_qs, QStringLiteral("禁止所有围栏")), Spin(u"fence"_qs, QStringLiteral("围栏号码"), 1, 64, 1),
                                 List(u"condition"_qs, QStringLiteral("有效条件"), b5, 0)};
    fence << boxInputs();
    // Form 56 shows the corners after its operation and condition lists.
    QList<CommandInput> imageFence = {List(u"operation"_qs, QStringLiteral("设置围栏"), b12, 0),
                                      List(u"condition"_qs, QStringLiteral("有效条件"), b13, 0)};
    imageFence << boxInputs();
    // Form 56 sends the operation, the four corners, then the condition, in that order.
    QList<PayloadField> imageFenceFields = {Index(u"operation"_qs)};
    imageFenceFields << boxFields() << Index(u"condition"_qs);
    // Form 12 sends the fence number, the condition, then the corners.
    QList<PayloadField> fenceFields = {Number(u"fence"_qs), Index(u"condition"_qs)};
    fenceFields << boxFields();
    // Form 92: 24 alarm boxes, then the operation, the vehicle mark and the alarm phone, each text
    // up to 15 characters. The boxes are sent as three eight-digit fields, b24–b17, b16–b9 and
    // b8–b1. A ticked box is 1, so untouched they are all ones.
    QList<CommandInput> phoneAlarm = phoneAlarmBoxes();
    phoneAlarm << List(u"operation"_qs, QStringLiteral("请选择操作类型"), b15, -1, QStringLiteral("虚拟查询"))
               << Text(u"mark"_qs, QStringLiteral("车辆标识"), 15) << Text(u"alarmPhone"_qs, QStringLiteral("短信报警号码"), 15);
    // Form 39's query box disables all ten: five spins and their cancel boxes. Without the query
    // it sends "1", then road, alarm, check, upper and lower, each 0 while its box is ticked. With
    // the query it sends "0,0,0,0,0,0".
    const QStringList roadBoxes = {u"road"_qs, u"noRoad"_qs, u"alarm"_qs, u"noAlarm"_qs, u"check"_qs,
                                   u"noCheck"_qs, u"upper"_qs, u"noUpper"_qs, u"lower"_qs, u"noLower"_qs};
    // Form 31's five spins. Its off and query boxes clear each other, so at most one of their
    // fixed texts applies, and each disables all five. The speed is sent in knots, the other four
    // as numbers.
    const QStringList fatigue = {u"speed"_qs, u"driving"_qs, u"rest"_qs, u"driveSwitch"_qs, u"stopSwitch"_qs};

    // Forms 17 and 48 refuse an invalid IP with IpRefused. Form 18 refuses '#' while typing and
    // sends "1" and the trimmed APN, or "0,0" for a query. Form 41 refuses a start pointer past
    // the end one. Forms 37 and 71 refuse empty text and send the Base64 of its GBK bytes, and 71
    // puts the data before the channel. Form 222 shows buttons only and, with an empty payload
    // code, sends no code and no fields.
    return {
        form(8).inColumns(2)
            .with({Spin(u"upper"_qs, QStringLiteral("速度上限"), 1, 472, 80).withUnit(Speed), Check(u"noUpper"_qs, QStringLiteral("取消速度上限")),
                   Spin(u"lower"_qs, QStringLiteral("速度下限"), 1, 472, 10).withUnit(Speed), Check(u"noLower"_qs, QStringLiteral("取消速度下限")),
                   Spin(u"duration"_qs, QStringLiteral("持续时间"), 5, 65535, 10).withUnit(Seconds),
                   Check(u"noDuration"_qs, QStringLiteral("保存新参数,后取消超速报警功能")),
                   List(u"condition"_qs, QStringLiteral("有效条件"), b1, 0)})
            .sending({Knots(u"upper"_qs).zeroWhen(u"noUpper"_qs), Knots(u"lower"_qs).zeroWhen(u"noLower"_qs), Index(u"condition"_qs),
                      Number(u"duration"_qs).zeroWhen(u"noDuration"_qs)})
            .ruled({Disables(u"noUpper"_qs, {u"upper"_qs}), Disables(u"noLower"_qs, {u"lower"_qs}),
                    Disables(u"noDuration"_qs, {u"duration"_qs})}),
        form(9).inColumns(2)
            .with({Spin(u"duration"_qs, QStringLiteral("持续时间"), 5, 65535, 10).withUnit(Seconds), Check(u"off"_qs, QStringLiteral("取消越界报警")),
                   List(u"setting"_qs, QStringLiteral("报警设置"), b2, 0)})
            .sending({Number(u"duration"_qs).zeroWhen(u"off"_qs), Index(u"setting"_qs)})
            .ruled({Disables(u"off"_qs, {u"duration"_qs})}),
        form(10)
            .with({List(u"info"_qs, QStringLiteral("报警信息"), b3, 0), Spin(u"duration"_qs, QStringLiteral("持续时间"), 1, 255, 1).withUnit(Seconds),
                   List(u"trigger"_qs, QStringLiteral("触发方式"), b4, 0)})
            .sending({Index(u"info"_qs), Number(u"duration"_qs), Index(u"trigger"_qs)}),
        form(12).with(fence).sending(fenceFields)
            .sendingWhen(u"all"_qs, 1, QStringLiteral("0,0,0.0,0.0,0.0,0.0"))
            .ruled({Disables(u"all"_qs, QStringList{u"condition"_qs, u"fence"_qs} + Box)}),
        form(17)
            .with({Text(u"ip"_qs, QStringLiteral("中心IP"), 15), Spin(u"port"_qs, QStringLiteral("中心端口"), 1, 65535, 1),
                   Spin(u"redial"_qs, QStringLiteral("断线重拨"), 0, 65535)})
            .sending({Trimmed(u"ip"_qs), Number(u"port"_qs), Number(u"redial"_qs)})
            .checking(CheckKind::ValidIp, u"ip"_qs, IpRefused),
        form(18)
            .with({Check(u"query"_qs, Query), Text(u"apn"_qs, QStringLiteral("APN参数"), 32).refusing(u"#"_qs)})
            .sending({Literal(u"1"_qs), Trimmed(u"apn"_qs)})
            .sendingWhen(u"query"_qs, 1, QStringLiteral("0,0"))
            .ruled({Disables(u"query"_qs, {u"apn"_qs})}),
        form(22).headed(QStringLiteral("（电话号码为空，表示全部号码）"))
            .with({Spin(u"position"_qs, QStringLiteral("存储位置"), 1, 16, 1), List(u"condition"_qs, QStringLiteral("打开条件"), b6, 0),
                   Text(u"phone"_qs, QStringLiteral("电话号码"))})
            .sending({Number(u"position"_qs), Index(u"condition"_qs), Trimmed(u"phone"_qs)}),
        form(24)
            .with({Check(u"query"_qs, Query), Spin(u"high"_qs, QStringLiteral("高温数值"), -999999, 999999),
                   Spin(u"low"_qs, QStringLiteral("低温数值"), -999999, 999999)})
            .sending({Number(u"high"_qs), Number(u"low"_qs)})
            .sendingWhen(u"query"_qs, 1, QStringLiteral(",0"))
            .ruled({Disables(u"query"_qs, {u"high"_qs, u"low"_qs})}),
        form(26).inColumns(2)
            .with({Spin(u"speed"_qs, QStringLiteral("速度设置"), 1, 255, 80).withUnit(Speed), Check(u"off"_qs, QStringLiteral("取消超速报警"))})
            .sending({Number(u"speed"_qs)})
            .sendingWhen(u"off"_qs, 1, QStringLiteral("0"))
            .ruled({Disables(u"off"_qs, {u"speed"_qs})}),
        form(27).inColumns(2).with(transmissionInputs())
            .sending({Literal(u"1"_qs), Index(u"count"_qs), Digits(keysDown(u"c"_qs, 7, 0)), Digits(keysDown(u"s"_qs, 7, 0))})
            .sendingWhen(u"query"_qs, 1, QStringLiteral("0,0,00000000,00000000"))
            .ruled({Disables(u"query"_qs, keysDown(u"c"_qs, 7, 0) + keysDown(u"s"_qs, 7, 0))}),
        form(29).with(outputSwitchInputs()).sending({Digits(keysDown(u"b"_qs, 7, 3)), Literal(u"1"_qs)}),
        form(31)
            .with({Check(u"off"_qs, QStringLiteral("取消疲劳驾驶监控")), Check(u"query"_qs, Query),
                   Spin(u"speed"_qs, QStringLiteral("速度限制"), 4, 472, 80).withUnit(Speed),
                   Spin(u"driving"_qs, QStringLiteral("最长驾驶时间"), 1280, 65535, 7200).withUnit(Seconds),
                   Spin(u"rest"_qs, QStringLiteral("最短休息时间"), 256, 65535, 600).withUnit(Seconds),
                   Spin(u"driveSwitch"_qs, QStringLiteral("转换行驶时间"), 5, 255, 30).withUnit(Seconds),
                   Spin(u"stopSwitch"_qs, QStringLiteral("转换停驶时间"), 5, 255, 60).withUnit(Seconds)})
            .sending({Knots(u"speed"_qs), Number(u"driving"_qs), Number(u"rest"_qs), Number(u"driveSwitch"_qs), Number(u"stopSwitch"_qs)})
            .sendingWhen(u"off"_qs, 1, QStringLiteral("0,0,0,0,0"))
            .sendingWhen(u"query"_qs, 1, QStringLiteral("1,0,0,0,0"))
            .ruled({Clears(u"off"_qs, u"query"_qs), Clears(u"query"_qs, u"off"_qs), Disables(u"off"_qs, fatigue), Disables(u"query"_qs, fatigue)}),
        form(37)
            .with({Spin(u"seconds"_qs, QStringLiteral("显示时间"), 1, 65535, 1).withUnit(Seconds), Lines(u"content"_qs, QStringLiteral("信息内容"))})
            .sending({Number(u"seconds"_qs), Base64Of(u"content"_qs)})
            .checking(CheckKind::NotEmpty, u"content"_qs, QStringLiteral("信息内容不能为空！")),
        form(38)
            .with({Spin(u"road"_qs, QStringLiteral("道路号"), 1, 8, 1), Spin(u"block"_qs, QStringLiteral("数据块号"), 0, 63),
                   List(u"operation"_qs, QStringLiteral("数据操作"), b8, 0), Lines(u"data"_qs, QStringLiteral("道路数据"), 256)})
            .sending({Number(u"road"_qs), Number(u"block"_qs), Index(u"operation"_qs), Trimmed(u"data"_qs)}),
        form(39).inColumns(2)
            .with({Check(u"query"_qs, Query), Spin(u"road"_qs, QStringLiteral("道路号"), 1, 8, 1), Check(u"noRoad"_qs, QStringLiteral("关闭道路检测")),
                   Spin(u"alarm"_qs, QStringLiteral("报警时间"), 5, 65535, 5).withUnit(Seconds), Check(u"noAlarm"_qs, QStringLiteral("关闭偏离报警")),
                   Spin(u"check"_qs, QStringLiteral("检测时间"), 5, 65535, 5).withUnit(Seconds), Check(u"noCheck"_qs, QStringLiteral("关闭超速报警")),
                   Spin(u"upper"_qs, QStringLiteral("时间上限"), 5, 65535, 5).withUnit(Seconds), Check(u"noUpper"_qs, QStringLiteral("不限时间")),
                   Spin(u"lower"_qs, QStringLiteral("时间下限"), 5, 65535, 5).withUnit(Seconds), Check(u"noLower"_qs, QStringLiteral("不限时间"))})
            .sending({Literal(u"1"_qs), Number(u"road"_qs).zeroWhen(u"noRoad"_qs), Number(u"alarm"_qs).zeroWhen(u"noAlarm"_qs),
                      Number(u"check"_qs).zeroWhen(u"noCheck"_qs), Number(u"upper"_qs).zeroWhen(u"noUpper"_qs),
                      Number(u"lower"_qs).zeroWhen(u"noLower"_qs)})
            .sendingWhen(u"query"_qs, 1, QStringLiteral("0,0,0,0,0,0"))
            .ruled({Disables(u"query"_qs, roadBoxes), Disables(u"noRoad"_qs, {u"road"_qs}), Disables(u"noAlarm"_qs, {u"alarm"_qs}),
                    Disables(u"noCheck"_qs, {u"check"_qs}), Disables(u"noUpper"_qs, {u"upper"_qs}), Disables(u"noLower"_qs, {u"lower"_qs})}),
        form(40)
            .with({Check(u"query"_qs, Query), Spin(u"interval"_qs, QStringLiteral("记录间隔"), 1, 65535, 60).withUnit(Seconds)})
            .sending({Literal(u"1"_qs), Number(u"interval"_qs)})
            .sendingWhen(u"query"_qs, 1, QStringLiteral("0,0"))
            .ruled({Disables(u"query"_qs, {u"interval"_qs})}),
        form(41)
            .with({Spin(u"start"_qs, QStringLiteral("起始指针"), 0, 6553500, 1), Spin(u"end"_qs, QStringLiteral("终止指针"), 0, 6553500, 65535)})
            .sending({Number(u"start"_qs), Number(u"end"_qs)})
            .checking(CheckKind::NotAfter, u"start"_qs, QStringLiteral("起始指针不能大过结束指针！"), u"end"_qs),
        form(42)
            .with({List(u"mode"_qs, QStringLiteral("操作模式"), b9, 0), Spin(u"module"_qs, QStringLiteral("摄像模块"), 0, 7),
                   Spin(u"picture"_qs, QStringLiteral("图片号码"), 0, 30), List(u"format"_qs, QStringLiteral("图片格式"), b10, 0)})
            .sending({Index(u"mode"_qs), Number(u"module"_qs), Number(u"picture"_qs), Index(u"format"_qs)}),
        form(47).inColumns(2)
            .with({Spin(u"minutes"_qs, QStringLiteral("停车时间"), 1, 255, 10).withUnit(QStringLiteral("分钟")), Check(u"off"_qs, QStringLiteral("取消报警"))})
            .sending({Number(u"minutes"_qs)})
            .sendingWhen(u"off"_qs, 1, QStringLiteral("0"))
            .ruled({Disables(u"off"_qs, {u"minutes"_qs})}),
        form(48)
            .with({List(u"type"_qs, QStringLiteral("参数类型"), b11, 0), Text(u"ip"_qs, QStringLiteral("IP地址"), 15),
                   Spin(u"port"_qs, QStringLiteral("端口号"), 1, 65535, 1)})
            .sending({IndexPlusOne(u"type"_qs), Trimmed(u"ip"_qs), Number(u"port"_qs)})
            .checking(CheckKind::ValidIp, u"ip"_qs, IpRefused),
        form(56).with(imageFence).sending(imageFenceFields),
        form(57)
            .with({Check(u"off"_qs, QStringLiteral("取消定时回传")),
                   Spin(u"interval"_qs, QStringLiteral("定时间隔"), 1, 255, 10).withUnit(QStringLiteral("30秒")),
                   List(u"camera1"_qs, QStringLiteral("摄像头1"), camera, 0), List(u"camera2"_qs, QStringLiteral("摄像头2"), camera, 0),
                   List(u"camera3"_qs, QStringLiteral("摄像头3"), camera, 0), List(u"camera4"_qs, QStringLiteral("摄像头4"), camera, 0)})
            .sending({Number(u"interval"_qs), Digits({u"camera1"_qs, u"camera2"_qs, u"camera3"_qs, u"camera4"_qs}, u"1111"_qs)})
            .sendingWhen(u"off"_qs, 1, QStringLiteral("0,11110000")),
        form(59)
            .with({List(u"robbery"_qs, QStringLiteral("劫警触发"), upload, 0), List(u"high"_qs, QStringLiteral("传感器高"), upload, 0),
                   List(u"low"_qs, QStringLiteral("传感器低"), upload, 0)})
            .sending({Digits({u"robbery"_qs, u"high"_qs, u"low"_qs})}),
        form(60)
            .with({Spin(u"camera"_qs, QStringLiteral("摄像头"), 1, 4, 1), List(u"type"_qs, QStringLiteral("参数类型"), b14, 0),
                   Spin(u"value"_qs, QStringLiteral("参数值"), 0, 255)})
            .sending({Number(u"camera"_qs), IndexPlusOne(u"type"_qs), Number(u"value"_qs)})
            .ruled({MaximumBy(u"type"_qs, u"value"_qs, {255, 127})}),
        form(63).with({Lines(u"content"_qs, QStringLiteral("短信内容"))}).sending({Base64Of(u"content"_qs)}),
        form(68).titled(QStringLiteral("设置电子围栏")).with(boxInputs()).sending(boxFields()),
        form(71)
            .with({Spin(u"channel"_qs, QStringLiteral("透传通道"), 1, 8, 1), Lines(u"data"_qs, QStringLiteral("透传数据"))})
            .sending({Base64Of(u"data"_qs), Number(u"channel"_qs)})
            .checking(CheckKind::NotEmpty, u"data"_qs, QStringLiteral("透传数据不能为空！")),
        form(75)
            .with({Decimal(u"lng"_qs, QStringLiteral("经度"), MaxLongitude), Decimal(u"lat"_qs, QStringLiteral("纬度"), 89.99999),
                   Text(u"summary"_qs, QStringLiteral("任务摘要"), 16), Lines(u"details"_qs, QStringLiteral("详细说明"), 120)})
            .sending({Coordinate(u"lng"_qs, 9), Coordinate(u"lat"_qs, 10), Literal(u"0"_qs), Base64Of(u"summary"_qs), Base64Of(u"details"_qs)}),
        form(87).headed(QStringLiteral("选中的状态位变化时终端主动上发信息到中心")).inColumns(4).with(statusBitInputs()).sending(statusBitFields()),
        form(92).headed(QStringLiteral("没有选中的报警状态变化时终端主动上发信息到用户手机")).inColumns(4).with(phoneAlarm)
            .sending({Digits(keysDown(u"b"_qs, 24, 17)), Digits(keysDown(u"b"_qs, 16, 9)), Digits(keysDown(u"b"_qs, 8, 1)),
                      IndexOrZero(u"operation"_qs), AsTyped(u"mark"_qs), AsTyped(u"alarmPhone"_qs)}),
        form(222).with({Buttons({QStringLiteral("添加"), QStringLiteral("删除"), QStringLiteral("修改"), QStringLiteral("保存"), QStringLiteral("读取")})})
            .startingWith({}),
        form(226)
            .with({List(u"camera"_qs, QStringLiteral("摄像头"),
                        {QStringLiteral("1号摄像头"), QStringLiteral("2号摄像头"), QStringLiteral("3号摄像头"), QStringLiteral("4号摄像头")}),
                   Spin(u"count"_qs, QStringLiteral("照片张数"), 1, 10, 1), Spin(u"interval"_qs, QStringLiteral("拍照间隔"), 1, 255, 255).withUnit(Seconds),
                   List(u"format"_qs, QStringLiteral("图片格式"), {QStringLiteral("无"), QStringLiteral("无"), QStringLiteral("JPG")}),
                   List(u"resolution"_qs, QStringLiteral("分辨率"), {QStringLiteral("(640*480) "), QStringLiteral("(320*240)"), QStringLiteral("(160*120)")}),
                   Spin(u"compression"_qs, QStringLiteral("压缩率"), 1, 255, 192), Spin(u"colour"_qs, QStringLiteral("颜色选择"), 1, 255, 255),
                   Spin(u"packet"_qs, QStringLiteral("分包大小"), 512, 65535, 1000)})
            .sending({Index(u"camera"_qs), Number(u"count"_qs), Number(u"interval"_qs), Index(u"format"_qs), IndexPlusOne(u"resolution"_qs),
                      Number(u"compression"_qs), Number(u"colour"_qs), Number(u"packet"_qs)}),
    };
}

// The only JT808 form. Its payload starts with code "10", then one BitSum of the five boxes, then
// the Base64 of the content.
QList<CommandFormDefinition> Jt808Forms()
{
    // Weights follow box order: urgent 1, reserved 2, display 4, TTS 8, advert 16. Urgent with TTS
    // sends 9.
    return {
        CommandFormDefinition(800, Jt808).headed(QStringLiteral("调度信息下发")).startingWith(u"10"_qs)
            .with({Lines(u"content"_qs, QStringLiteral("内容")), Check(u"urgent"_qs, QStringLiteral("紧急")), Check(u"reserved"_qs, QStringLiteral("保留")),
                   Check(u"display"_qs, QStringLiteral("终端显示器显示")), Check(u"tts"_qs, QStringLiteral("终端TTS播读")),
                   Check(u"advert"_qs, QStringLiteral("广告屏显示"))})
            .sending({BitSum({u"urgent"_qs, u"reserved"_qs, u"display"_qs, u"tts"_qs, u"advert"_qs}), Base64Of(u"content"_qs)}),
    };
}
