/*
 * Checks CommandForm, the model behind each command dialog. A form is built from a definition
 * found by family and code, a title and the clock. setValue changes one input by key, and the form
 * keeps its derived state in step: enabled flags, ranges, labels and the values of other inputs.
 * refusal gives a message when the inputs cannot be sent; otherwise payload gives the
 * comma-separated line. btnOkClick sends that payload to each known selected vehicle through the
 * sender, raising interval fields to each vehicle's minimum while locked, or prompts the refusal
 * and sends nothing.
 */
#include "commandcodes.h"
#include "commandfixture.h"
#include "commandform.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using enum CommandFamily;
using Inputs = std::vector<std::pair<QString, QVariant>>;

// One table row: its inputs are applied in the listed order and the result is compared with
// expected.
struct PayloadCase {
    const char* name;
    CommandFamily family;
    int code;
    Inputs inputs;
    // The payload, or the message that refuses it.
    QString expected;
    // The title defaults to a generic caption; some forms read it, as code 25 does.
    QString title = QStringLiteral("指令");
};

class CommandFormTest : public ::testing::Test, public CommandFixture {
protected:
    CommandForm open(CommandFamily family, int code, const QString& title = QStringLiteral("指令"))
    {
        const CommandFormDefinition* definition = FindCommandForm(family, code);
        EXPECT_NE(definition, nullptr) << code;
        return CommandForm(*definition, title, clock);
    }
    // The payload the form sends, or the message of its refusal.
    QString outcome(const PayloadCase& one)
    {
        CommandForm form = open(one.family, one.code, one.title);
        // Order matters where one input reshapes another. In code 60 the value 200 is set first
        // and then pulled down to 127 by the type.
        for (const auto& [key, value] : one.inputs) {
            // A misspelled key is reported by name instead of passing unnoticed.
            EXPECT_NE(form.definition().input(key), nullptr) << one.name << ": no input " << key.toStdString();
            form.setValue(key, value);
        }
        // value_or lets a refused case compare its message, and a sendable one its payload, in the
        // same string.
        return form.refusal().value_or(form.payload());
    }
};

TEST_F(CommandFormTest, Family1Payloads)
{
    // Ranges clamp rather than refuse: interval 1 in code 1 becomes 3, interval 0 in code 50
    // becomes 1, word 600 in code 30 becomes 511, and minutes 300 in code 86 become 255. Lists
    // start at their first item and send the index as is, except code 5, which adds one (index 3
    // sends 4). A list left with no choice sends -1, as codes 83, 84, 95, 221 and 225 show.
    const QList<PayloadCase> cases = {
        {"tracking as opened", Family1, 1, {}, u"1,60,10"_qs},
        {"continuous tracking", Family1, 2, {{u"interval"_qs, 30}}, u"2,30"_qs},
        {"an interval below its range", Family1, 1, {{u"interval"_qs, 1}}, u"1,3,10"_qs},
        {"lists preset to their first item", Family1, 3, {}, u"3,0,0"_qs},
        {"an index sent plus one", Family1, 5, {{u"call"_qs, 3}}, u"5,4"_qs},
        {"a list left empty", Family1, 83, {}, u"83,-1"_qs},
        {"trimmed number", Family1, 4, {{u"number"_qs, u"  13800138000 "_qs}}, u"4,13800138000"_qs},
        {"password as typed", Family1, 78, {{u"password"_qs, u" pw "_qs}}, u"78, pw "_qs},
        {"mileage query by title", Family1, 25, {}, u"25,1"_qs, u"里程查询"_qs},
        {"mileage setting by title", Family1, 25, {}, u"25,0"_qs, u"里程设置"_qs},
        {"history from the design moment", Family1, 77, {}, u"77,2004-11-18 00:00:00"_qs},
        {"suspect data from now", Family1, 96, {{u"number"_qs, 3}}, u"96,3,26:12:13:10:00:00"_qs},
        {"track data from now", Family1, 97, {{u"count"_qs, 60}}, u"97,26:12:13:10:00:00,60"_qs},
        {"distance reporting stopped", Family1, 81, {{u"stop"_qs, true}}, u"81,10,1000"_qs},
        {"distance reporting as typed", Family1, 81, {{u"count"_qs, u" 20"_qs}, {u"distance"_qs, u"500"_qs}}, u"81, 20,500"_qs},
        {"fatigue detection forbidden", Family1, 110, {{u"off"_qs, true}}, u"110,0,20"_qs},
        {"fatigue detection", Family1, 110, {{u"driving"_qs, 300}}, u"110,300,20"_qs},
        {"parameter query without a type", Family1, 111, {}, u"111,1,0"_qs},
        {"parameter query", Family1, 111, {{u"type"_qs, 1}, {u"value"_qs, u"ignored"_qs}}, u"111,1,2"_qs},
        {"parameter set in GBK Base64", Family1, 111, {{u"type"_qs, 1}, {u"mode"_qs, 1}, {u"value"_qs, u" 中文 "_qs}}, u"111,2,2,1tDOxA=="_qs},
        {"serial port without a choice", Family1, 225, {}, u"225,-1"_qs},
        {"group number", Family1, 13, {{u"group"_qs, 7}}, u"13,7"_qs},
        {"listening number trimmed", Family1, 16, {{u"phone"_qs, u" 110 "_qs}}, u"16,110"_qs},
        {"call-back number trimmed", Family1, 23, {{u"phone"_qs, u" 120 "_qs}}, u"23,120"_qs},
        {"SMS number trimmed", Family1, 28, {{u"phone"_qs, u" 13800138000 "_qs}}, u"28,13800138000"_qs},
        {"a control word above its range", Family1, 30, {{u"word"_qs, 600}}, u"30,511"_qs},
        {"information setting preset", Family1, 34, {}, u"34,0"_qs},
        {"query command", Family1, 35, {{u"query"_qs, 1}}, u"35,1"_qs},
        {"report mode preset", Family1, 36, {}, u"36,0"_qs},
        {"control command", Family1, 43, {{u"control"_qs, 1}}, u"43,1"_qs},
        {"doors preset", Family1, 46, {}, u"46,0"_qs},
        {"sending interval as opened", Family1, 49, {}, u"49,3"_qs},
        {"a sending interval below its range", Family1, 50, {{u"interval"_qs, 0}}, u"50,1"_qs},
        {"camera and format", Family1, 58, {{u"camera"_qs, 4}, {u"format"_qs, 1}}, u"58,4,1"_qs},
        {"camera number as opened", Family1, 61, {}, u"61,1"_qs},
        {"dispatch number as typed", Family1, 79, {{u"phone"_qs, u" 110 "_qs}}, u"79, 110 "_qs},
        {"service number without a kind", Family1, 82, {{u"phone"_qs, u"13800138000"_qs}}, u"82,-1,13800138000"_qs},
        {"service number as typed", Family1, 82, {{u"kind"_qs, 1}, {u"phone"_qs, u" 1 "_qs}}, u"82,1, 1 "_qs},
        {"owner alarm switch left empty", Family1, 84, {}, u"84,-1"_qs},
        {"owner alarm switch", Family1, 84, {{u"switch"_qs, 1}}, u"84,1"_qs},
        {"detection minutes above their range", Family1, 86, {{u"minutes"_qs, 300}}, u"86,255"_qs},
        {"report hours as opened", Family1, 88, {}, u"88,0"_qs},
        {"locking minutes", Family1, 91, {{u"minutes"_qs, 15}}, u"91,15"_qs},
        {"Kelvra number", Family1, 93, {{u"kind"_qs, 0}, {u"phone"_qs, u"x"_qs}}, u"93,0,x"_qs},
        {"warning function", Family1, 94, {{u"control"_qs, 0}}, u"94,0"_qs},
        {"self-check left empty", Family1, 95, {}, u"95,-1"_qs},
        {"sign-in monitoring", Family1, 113, {{u"control"_qs, 1}}, u"113,1"_qs},
        {"GPRS mode left empty", Family1, 221, {}, u"221,-1"_qs},
        {"password action", Family1, 223, {{u"action"_qs, 0}}, u"223,0"_qs},
    };
    // Text handling differs by code: most phone and number fields are trimmed, while codes 78, 79
    // and 82 and the count of 81 go out exactly as typed, spaces included. Code 25 sends 1 or 0
    // depending only on the title. With stop ticked, code 81 sends its opening values 10 and 1000.
    // Code 111 in query mode ignores the typed value and sends only the type. Codes 96 and 97 take
    // their time field from the clock, in two-digit parts separated by colons.
    for (const PayloadCase& one : cases) {
        EXPECT_EQ(outcome(one), one.expected) << one.name;
    }
}

TEST_F(CommandFormTest, Family8Payloads)
{
    // Both address forms refuse with this one message, whether an octet is out of range or a part
    // is missing.
    const QString ipRefused = u"指定的中心地址IP不合法！"_qs;
    // Shared corners for codes 12, 56 and 68: 113.1234567 and 23.12345678 go out as 113.123456 and
    // 23.123456, cut at six decimals rather than rounded. Code 75 instead keeps five and seven
    // decimals (113.12345, 23.1234567).
    const Inputs corners = {{u"lngLow"_qs, 113.1234567}, {u"latLow"_qs, 23.12345678}};
    // Query boxes blank the other fields: 18 sends 18,0,0, 24 sends an empty high and 0, and 40
    // sends 40,0,0. Off boxes send zero in place of what they guard, as 26, 31, 47 and 57 show.
    // Code 12 with all ticked sends 0.0 for every corner, ignoring the fence and corner set. The
    // bit groups of 27 list bit 7 first, so c7 alone is 10000000, while code 29 puts b3 last. Code
    // 31's query clears a ticked off, so its payload starts with 1.
    const QList<PayloadCase> cases = {
        {"alarm output as opened", Family8, 10, {}, u"10,0,1,0"_qs},
        {"alarm output", Family8, 10, {{u"info"_qs, 1}, {u"duration"_qs, 300}, {u"trigger"_qs, 1}}, u"10,1,255,1"_qs},
        {"speeds in knots", Family8, 8, {{u"upper"_qs, 100}, {u"lower"_qs, 20}}, u"8,54,11,0,10"_qs},
        {"speed limits cancelled", Family8, 8, {{u"noUpper"_qs, true}, {u"noLower"_qs, true}, {u"noDuration"_qs, true}}, u"8,0,0,0,0"_qs},
        {"border alarm cancelled", Family8, 9, {{u"off"_qs, true}, {u"setting"_qs, 2}}, u"9,0,2"_qs},
        {"all fences forbidden", Family8, 12, {{u"all"_qs, true}, {u"fence"_qs, 9}, {u"lngLow"_qs, 113.5}}, u"12,0,0,0.0,0.0,0.0,0.0"_qs},
        {"fence corners cut", Family8, 12, corners, u"12,1,0,113.123456,23.123456,0,0"_qs},
        {"image fence corners cut", Family8, 56, corners, u"56,0,113.123456,23.123456,0,0,0"_qs},
        {"fence window corners cut", Family8, 68, corners, u"68,113.123456,23.123456,0,0"_qs},
        {"navigation cut the other way", Family8, 75, {{u"lng"_qs, 113.1234567}, {u"lat"_qs, 23.12345678}}, u"75,113.12345,23.1234567,0,,"_qs},
        {"navigation texts", Family8, 75, {{u"summary"_qs, u" abc "_qs}, {u"details"_qs, u"中文"_qs}}, u"75,0,0,0,YWJj,1tDOxA=="_qs},
        {"centre address", Family8, 17, {{u"ip"_qs, u" 192.168.1.10 "_qs}, {u"port"_qs, 9000}}, u"17,192.168.1.10,9000,0"_qs},
        {"centre address out of range", Family8, 17, {{u"ip"_qs, u"192.168.1.256"_qs}}, ipRefused},
        {"changed address refused", Family8, 48, {{u"ip"_qs, u"10.0.0"_qs}}, ipRefused},
        {"changed address", Family8, 48, {{u"type"_qs, 1}, {u"ip"_qs, u"10.0.0.1"_qs}, {u"port"_qs, 9000}}, u"48,2,10.0.0.1,9000"_qs},
        {"APN query", Family8, 18, {{u"query"_qs, true}, {u"apn"_qs, u"cmnet"_qs}}, u"18,0,0"_qs},
        {"APN", Family8, 18, {{u"apn"_qs, u" cmnet "_qs}}, u"18,1,cmnet"_qs},
        {"call numbers", Family8, 22, {{u"position"_qs, 2}, {u"phone"_qs, u" 110 "_qs}}, u"22,2,0,110"_qs},
        {"temperature query", Family8, 24, {{u"query"_qs, true}}, u"24,,0"_qs},
        {"temperatures", Family8, 24, {{u"high"_qs, 80}, {u"low"_qs, -10}}, u"24,80,-10"_qs},
        {"speed warning cancelled", Family8, 26, {{u"off"_qs, true}}, u"26,0"_qs},
        {"speed warning in km/h", Family8, 26, {}, u"26,80"_qs},
        {"transmission as opened", Family8, 27, {}, u"27,1,1,00000000,00000000"_qs},
        {"transmission query", Family8, 27, {{u"query"_qs, true}, {u"c7"_qs, 1}}, u"27,0,0,00000000,00000000"_qs},
        {"transmission bits high first", Family8, 27, {{u"count"_qs, 0}, {u"c7"_qs, 1}, {u"s0"_qs, 1}}, u"27,1,0,10000000,00000001"_qs},
        {"output switches preset", Family8, 29, {}, u"29,11111,1"_qs},
        {"output switch bit 3 last", Family8, 29, {{u"b3"_qs, 0}}, u"29,11110,1"_qs},
        {"fatigue as opened", Family8, 31, {}, u"31,43,7200,600,30,60"_qs},
        {"fatigue cancelled", Family8, 31, {{u"off"_qs, true}}, u"31,0,0,0,0,0"_qs},
        {"fatigue query clears cancel", Family8, 31, {{u"off"_qs, true}, {u"query"_qs, true}}, u"31,1,0,0,0,0"_qs},
        {"interactive text empty", Family8, 37, {{u"content"_qs, u"  "_qs}}, u"信息内容不能为空！"_qs},
        {"interactive text", Family8, 37, {{u"content"_qs, u"abc"_qs}}, u"37,1,YWJj"_qs},
        {"road data not encoded", Family8, 38, {{u"data"_qs, u" 1,2 "_qs}}, u"38,1,0,0,1,2"_qs},
        {"road check query", Family8, 39, {{u"query"_qs, true}}, u"39,0,0,0,0,0,0"_qs},
        {"road check with one box", Family8, 39, {{u"noAlarm"_qs, true}, {u"upper"_qs, 9}}, u"39,1,1,0,5,9,5"_qs},
        {"recorder interval", Family8, 40, {}, u"40,1,60"_qs},
        {"recorder query", Family8, 40, {{u"query"_qs, true}}, u"40,0,0"_qs},
        {"recorder pointers reversed", Family8, 41, {{u"start"_qs, 70000}}, u"起始指针不能大过结束指针！"_qs},
        {"recorder pointers", Family8, 41, {}, u"41,1,65535"_qs},
        {"picture transfer", Family8, 42, {{u"module"_qs, 2}, {u"format"_qs, 3}}, u"42,0,2,0,3"_qs},
        {"parking alarm cancelled", Family8, 47, {{u"off"_qs, true}}, u"47,0"_qs},
        {"timed pictures", Family8, 57, {{u"camera2"_qs, 1}}, u"57,10,11110100"_qs},
        {"timed pictures cancelled", Family8, 57, {{u"off"_qs, true}}, u"57,0,11110000"_qs},
        {"picture triggers", Family8, 59, {{u"high"_qs, 1}}, u"59,010"_qs},
        {"camera value kept below the type's maximum", Family8, 60, {{u"value"_qs, 200}, {u"type"_qs, 1}}, u"60,1,2,127"_qs},
        {"empty text message", Family8, 63, {}, u"63,"_qs},
        {"pass-through empty", Family8, 71, {}, u"透传数据不能为空！"_qs},
        {"pass-through data before channel", Family8, 71, {{u"data"_qs, u"abc"_qs}, {u"channel"_qs, 3}}, u"71,YWJj,3"_qs},
        {"status bits", Family8, 87, {{u"f1b1"_qs, true}, {u"f2b3"_qs, true}}, u"87,2,8,0,0,0,0"_qs},
        {"phone alarms as opened", Family8, 92, {}, u"92,11111111,11111111,11111111,0,,"_qs},
        {"phone alarms", Family8, 92, {{u"b24"_qs, false}, {u"b1"_qs, false}, {u"operation"_qs, 2}, {u"mark"_qs, u" A1"_qs}},
         u"92,01111111,11111111,11111110,2, A1,"_qs},
        {"phone numbers window", Family8, 222, {}, QString()},
        {"photo with nothing chosen", Family8, 226, {}, u"226,-1,1,255,-1,0,192,255,1000"_qs},
        {"photo", Family8, 226, {{u"camera"_qs, 1}, {u"format"_qs, 2}, {u"resolution"_qs, 0}}, u"226,1,1,255,2,1,192,255,1000"_qs},
        {"dispatch text", Jt808, 800, {{u"content"_qs, u"abc"_qs}}, u"10,0,YWJj"_qs},
        {"dispatch flags", Jt808, 800, {{u"urgent"_qs, true}, {u"tts"_qs, true}}, u"10,9,"_qs},
    };
    // Refusals in this table are a blank interactive text (37), a start pointer above the end (41,
    // where 70000 exceeds the opening end of 65535) and empty pass-through data (71). An empty
    // text message (63) is not refused and sends "63,". Code 222 has an empty payload.
    for (const PayloadCase& one : cases) {
        EXPECT_EQ(outcome(one), one.expected) << one.name;
    }
}

TEST_F(CommandFormTest, EveryDialogCodeHasItsForm)
{
    for (const CommandEntry& entry : CommandEntries()) {
        // Maps each entry's kind to the family whose table holds its forms; Family8Modeless and
        // any kind not named here look in Family8.
        const CommandFamily family = entry.kind == CommandKind::Family1 ? Family1 : entry.kind == CommandKind::Jt808 ? Jt808 : Family8;
        // Only the four dialog kinds may have a form, and each of them must; a form found for any
        // other kind fails the check.
        const bool hasDialog = entry.kind == CommandKind::Family1 || entry.kind == CommandKind::Family8
                               || entry.kind == CommandKind::Family8Modeless || entry.kind == CommandKind::Jt808;
        EXPECT_EQ(FindCommandForm(family, entry.code) != nullptr, hasDialog) << entry.code;
    }
}

TEST_F(CommandFormTest, BoxesDisableWhatTheyGuard)
{
    CommandForm speed = open(Family8, 8);
    EXPECT_TRUE(speed.enabled(u"upper"_qs));
    // Each "no" box disables only its own field: noUpper leaves lower editable.
    speed.setValue(u"noUpper"_qs, true);
    EXPECT_FALSE(speed.enabled(u"upper"_qs));
    EXPECT_TRUE(speed.enabled(u"lower"_qs));

    CommandForm fence = open(Family8, 12);
    // The all box disables the fence choice, the condition and the corners, and unticking it
    // enables them again.
    fence.setValue(u"all"_qs, true);
    for (const char16_t* key : {u"fence", u"condition", u"lngLow", u"latHigh"}) {
        EXPECT_FALSE(fence.enabled(QString::fromUtf16(key)));
    }
    fence.setValue(u"all"_qs, false);
    EXPECT_TRUE(fence.enabled(u"lngLow"_qs));

    CommandForm fatigue = open(Family8, 31);
    // query and off clear each other, so the later off leaves query false; off also disables
    // speed.
    fatigue.setValue(u"query"_qs, true);
    fatigue.setValue(u"off"_qs, true);
    EXPECT_FALSE(fatigue.value(u"query"_qs).toBool()) << "each box clears the other";
    EXPECT_FALSE(fatigue.enabled(u"speed"_qs));
    fatigue.setValue(u"off"_qs, false);
    EXPECT_TRUE(fatigue.enabled(u"speed"_qs));

    CommandForm rest = open(Family1, 110);
    // The rest field of code 110 starts disabled even with nothing ticked.
    EXPECT_FALSE(rest.enabled(u"rest"_qs)) << "never editable";
}

TEST_F(CommandFormTest, ReleasingABoxGivesBackTheOpeningValues)
{
    CommandForm distance = open(Family1, 81);
    // The edited count 5 survives while stop is ticked, though disabled. Releasing stop gives back
    // the opening 10, not 5.
    distance.setValue(u"count"_qs, u"5"_qs);
    distance.setValue(u"stop"_qs, true);
    EXPECT_FALSE(distance.enabled(u"count"_qs));
    EXPECT_EQ(distance.value(u"count"_qs), u"5"_qs);
    distance.setValue(u"stop"_qs, false);
    EXPECT_TRUE(distance.enabled(u"count"_qs));
    EXPECT_EQ(distance.value(u"count"_qs), u"10"_qs);

    CommandForm fatigue = open(Family1, 110);
    // Ticking off drops driving's minimum to 0 and its value to 0. Releasing restores the minimum
    // 30 and the opening 240, so the 300 typed earlier is lost.
    fatigue.setValue(u"driving"_qs, 300);
    fatigue.setValue(u"off"_qs, true);
    EXPECT_EQ(fatigue.state(u"driving"_qs).minimum, 0);
    EXPECT_EQ(fatigue.value(u"driving"_qs), 0);
    EXPECT_FALSE(fatigue.enabled(u"driving"_qs));
    fatigue.setValue(u"off"_qs, false);
    EXPECT_EQ(fatigue.state(u"driving"_qs).minimum, 30);
    EXPECT_EQ(fatigue.value(u"driving"_qs), 240);
    EXPECT_TRUE(fatigue.enabled(u"driving"_qs));
}

TEST_F(CommandFormTest, TheParameterTypeGuidesTheValue)
{
    CommandForm parameter = open(Family1, 111);
    EXPECT_EQ(parameter.state(u"value"_qs).label, u"参数"_qs);
    // In query mode the value field is disabled; choosing mode 1 enables it.
    EXPECT_FALSE(parameter.enabled(u"value"_qs)) << "query is chosen";
    parameter.setValue(u"mode"_qs, 1);
    EXPECT_TRUE(parameter.enabled(u"value"_qs));

    // Types 7 and 8 relabel the field and fill it from the clock, in year-month-day order: the
    // date alone for 7, date and time for 8.
    parameter.setValue(u"type"_qs, 7);
    EXPECT_EQ(parameter.state(u"value"_qs).label, u"请这样输入：年-月-日：如2010-01-01"_qs);
    EXPECT_EQ(parameter.value(u"value"_qs), u"2026-12-13"_qs);
    parameter.setValue(u"type"_qs, 8);
    EXPECT_EQ(parameter.value(u"value"_qs), u"2026-12-13 10:00:00"_qs);

    // Type 9 is query-only: it resets mode to 0 and disables the value.
    parameter.setValue(u"type"_qs, 9);
    EXPECT_EQ(parameter.state(u"value"_qs).label, u"只作查询用"_qs);
    EXPECT_EQ(parameter.value(u"mode"_qs), 0);
    EXPECT_FALSE(parameter.enabled(u"value"_qs));

    parameter.setValue(u"type"_qs, 15);
    EXPECT_EQ(parameter.state(u"value"_qs).label, u"只作查询用"_qs) << "types 14 to 17 leave the label";

    CommandForm camera = open(Family8, 60);
    // The camera value's maximum follows the type: 127 for type 2 (and for types 1 and 3 in other
    // tests), 255 for type 0.
    camera.setValue(u"type"_qs, 2);
    EXPECT_EQ(camera.state(u"value"_qs).maximum, 127);
    camera.setValue(u"type"_qs, 0);
    EXPECT_EQ(camera.state(u"value"_qs).maximum, 255);
}

// A terminal told to use a port beyond 65535 would drop off the link.
TEST_F(CommandFormTest, PortsStayWithinWhatTcpCarries)
{
    // Codes 17 and 48 share the rule: the port's maximum is 65535, and 70000 is clamped down to it
    // rather than refused.
    for (const int code : {17, 48}) {
        CommandForm form = open(Family8, code);
        EXPECT_EQ(form.state(u"port"_qs).maximum, 65535) << code;
        form.setValue(u"port"_qs, 70000);
        EXPECT_EQ(form.value(u"port"_qs), 65535) << code;
    }
}

TEST_F(CommandFormTest, IntervalsRespectEachVehiclesMinimumWhileLocked)
{
    // Vehicle 1's SMS minimum of 120 exceeds the form's opening interval of 60; vehicle 2's 30
    // does not.
    registries.FindCarById(1)->reportIntervalSms = 120;
    registries.FindCarById(2)->reportIntervalSms = 30;
    CommandForm tracking = open(Family1, 1);

    // While locked, vehicle 1 is sent 120 and vehicle 2 keeps 60, so each vehicle gets the larger
    // of the form value and its own minimum. The unknown id 99 is skipped, and the click still
    // returns true.
    EXPECT_TRUE(tracking.btnOkClick({1, 99, 2}, registries, sender, true, prompter));
    EXPECT_EQ(sent.lines, (QStringList{commandLine(1, u"1,120,10"_qs), commandLine(2, u"1,60,10"_qs)}));

    sent.lines.clear();
    // Unlocked, the minimums are ignored and both vehicles get 60.
    tracking.btnOkClick({1, 2}, registries, sender, false, prompter);
    EXPECT_EQ(sent.lines, (QStringList{commandLine(1, u"1,60,10"_qs), commandLine(2, u"1,60,10"_qs)}));

    registries.FindCarById(3)->reportIntervalUdp = 90;
    sent.lines.clear();
    // Code 45 reads the UDP minimum, so vehicle 3 gets 90.
    open(Family1, 45).btnOkClick({3}, registries, sender, true, prompter);
    EXPECT_EQ(sent.lines, QStringList{commandLine(3, u"45,90"_qs)});
}

// Each interval code is held at its own minimum: the SMS, TCP or UDP one.
TEST_F(CommandFormTest, EachIntervalCodeTakesItsOwnMinimum)
{
    TCarInfo& car = *registries.FindCarById(1);
    car.reportIntervalSms = 111;
    car.reportIntervalTcp = 222;
    car.reportIntervalUdp = 333;
    const struct {
        int code;
        QString sent;
    } cases[] = {{1, u"1,111,10"_qs}, {2, u"2,111"_qs}, {32, u"32,222,10"_qs}, {33, u"33,333,10"_qs}, {45, u"45,333"_qs}};
    for (const auto& [code, payload] : cases) {
        sent.lines.clear();
        EXPECT_TRUE(open(Family1, code).btnOkClick({1}, registries, sender, true, prompter));
        EXPECT_EQ(sent.lines, QStringList{commandLine(1, payload)}) << code;
    }
}

TEST_F(CommandFormTest, ARefusedFormSendsNothingAndStaysOpen)
{
    CommandForm pointers = open(Family8, 41);
    pointers.setValue(u"start"_qs, 70000);
    // A refused form returns false, sends no line and shows its message once, as an error prompt
    // captioned 错误.
    EXPECT_FALSE(pointers.btnOkClick({1}, registries, sender, true, prompter));
    EXPECT_TRUE(sent.lines.isEmpty());
    ASSERT_EQ(prompter.texts(), QStringList{u"起始指针不能大过结束指针！"_qs});
    EXPECT_EQ(prompter.prompts().first().caption, u"错误"_qs);
    EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Error);

    CommandForm text = open(Family8, 63);
    // Code 63 with an empty text is not refused; the same payload goes to each vehicle in
    // selection order.
    EXPECT_TRUE(text.btnOkClick({1, 2}, registries, sender, true, prompter));
    EXPECT_EQ(sent.lines, (QStringList{commandLine(1, u"63,"_qs), commandLine(2, u"63,"_qs)}));
}

} // namespace
