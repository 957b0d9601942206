/*
 * Turns the bit fields of a JT/T 808 location report into what seats read. It keeps a fixed table
 * of thirty-two alarm kinds, one per alarm bit, each with a class, name and description, and finds
 * the alarms newly raised between two alarm words. It also builds the state and detail texts from
 * a report's status and alarm words.
 */
#include "jt808vocabulary.h"

#include "fixtexts.h"
#include "jt808location.h"

namespace {

// Alarm classes as the seats name them: 1 ordinary, 2 severe, 3 undefined.
constexpr int Ordinary = 1;
constexpr int Severe = 2;
constexpr int Undefined = 3;

// A status bit and its word when on or off; a null word adds nothing to the text in that state.
struct StatusWord {
    quint32 bit;
    const char16_t* on;
    const char16_t* off;
};

// Words of the state text, in the order they are read.
constexpr StatusWord StatusWords[] = {
    {Jt808Status::AccOn, u"ACC开", u"ACC关"},
    {Jt808Status::Located, u"定位", u"未定位"},
    {Jt808Status::OilCut, u"断油", nullptr},
    {Jt808Status::CircuitCut, u"断电", nullptr},
    {Jt808Status::FrontDoorOpen, u"车门开", nullptr},
    {Jt808Status::DoorLocked, u"车门加锁", nullptr},
};

} // namespace

const QList<Jt808AlarmKind>& Jt808AlarmKinds()
{
    // Built once on first call. Its entries never move, so the pointers RaisedJt808Alarms returns
    // stay valid for the program's life. Each entry sits at the index of its bit.
    static const QList<Jt808AlarmKind> kinds = {
        {0, Severe, u"紧急报警(SOS)", u"驾驶员按下紧急按钮"},
        {1, Severe, u"超速报警", u"超速行驶中"},
        {2, Ordinary, u"疲劳驾驶报警", u"疲劳驾驶"},
        {3, Severe, u"危险预警", u"危险驾驶预警"},
        {4, Ordinary, u"GNSS模块故障", u"GNSS模块发生故障"},
        {5, Ordinary, u"天线开路报警", u"GNSS天线开路"},
        {6, Ordinary, u"天线短路报警", u"GNSS天线短路"},
        {7, Ordinary, u"主电源欠压报警", u"终端主电源欠压"},
        {8, Severe, u"主电源断电报警", u"主电源断开"},
        {9, Ordinary, u"显示器故障", u"终端LCD或显示器故障"},
        {10, Ordinary, u"TTS模块故障", u"TTS模块故障"},
        {11, Ordinary, u"摄像头故障", u"摄像头故障"},
        {12, Ordinary, u"IC卡模块故障", u"道路运输证IC卡模块故障"},
        {13, Ordinary, u"超速预警", u"接近限速"},
        {14, Ordinary, u"疲劳驾驶预警", u"即将疲劳驾驶"},
        {15, Undefined, u"保留报警(15)", u"未定义报警位15"},
        {16, Undefined, u"保留报警(16)", u"未定义报警位16"},
        {17, Undefined, u"保留报警(17)", u"未定义报警位17"},
        {18, Ordinary, u"当天累计驾驶超时", u"当天累计驾驶超时"},
        {19, Ordinary, u"超时停车", u"超时停车"},
        {20, Ordinary, u"进出区域报警", u"进出区域"},
        {21, Ordinary, u"进出路线报警", u"进出路线"},
        {22, Ordinary, u"路段行驶时间报警", u"路段行驶时间不足或过长"},
        {23, Ordinary, u"路线偏离报警", u"偏离路线"},
        {24, Ordinary, u"VSS故障", u"车辆VSS故障"},
        {25, Ordinary, u"油量异常报警", u"车辆油量异常"},
        {26, Severe, u"车辆被盗报警", u"车辆被盗(通过车辆防盗器)"},
        {27, Severe, u"非法点火报警", u"非法点火"},
        {28, Severe, u"非法位移报警", u"车辆非法位移"},
        {29, Severe, u"碰撞预警", u"碰撞预警"},
        {30, Severe, u"侧翻预警", u"侧翻预警"},
        {31, Severe, u"非法开门报警", u"非法开门"},
    };
    return kinds;
}

QList<const Jt808AlarmKind*> RaisedJt808Alarms(quint32 before, quint32 now)
{
    QList<const Jt808AlarmKind*> raised;
    // Only rising edges count. With before 0b0011 and now 0b0110, turnedOn is 0b0100, bit 2; bit
    // 1, still on, and bit 0, now off, raise nothing.
    const quint32 turnedOn = now & ~before;
    if (turnedOn == 0) {
        return raised;
    }
    // The table is in bit order, so the result is too.
    for (const Jt808AlarmKind& kind : Jt808AlarmKinds()) {
        if ((turnedOn >> kind.bit & 1u) != 0) {
            raised.append(&kind);
        }
    }
    return raised;
}

QString Jt808StatusText(const Jt808Location& location)
{
    QStringList words;
    for (const StatusWord& word : StatusWords) {
        // For example, ACC and oil cut on with no fix gives "ACC开 未定位 断油".
        const char16_t* text = (location.status & word.bit) != 0 ? word.on : word.off;
        if (text != nullptr) {
            words << QString::fromUtf16(text);
        }
    }
    return words.join(u' ');
}

QString Jt808DetailText(const Jt808Location& location)
{
    // Oil cut and circuit cut together make one flag for the detail text.
    return FixTexts::detail(location.speed, (location.alarm & Jt808Alarm::Overspeed) != 0,
                            (location.status & (Jt808Status::OilCut | Jt808Status::CircuitCut)) != 0);
}
