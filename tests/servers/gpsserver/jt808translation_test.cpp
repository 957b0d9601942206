/*
 * Checks how seat commands become JT/T 808 messages and how terminal alarm and status words become
 * text. A parameterised suite reads each payload string with ReadCommandPayload, translates it for
 * one edition with TranslateJt808Command, and compares the message id and hex body with its table
 * row. A second test lists payloads that parse but must yield no message. The vocabulary tests
 * feed alarm words through RaisedJt808Alarms and status words through Jt808StatusText and
 * Jt808DetailText.
 */
#include "commandpayload.h"
#include "jt808commands.h"
#include "jt808location.h"
#include "jt808messages.h"
#include "jt808vocabulary.h"

#include <gtest/gtest.h>

namespace {

struct Translation {
    // Becomes the gtest case name through the lambda in INSTANTIATE_TEST_SUITE_P, so each name
    // must be unique and hold only letters, digits and underscores.
    const char* name;
    const char* payload;
    // The same payload can give different bodies in each edition, as the Text and Door rows show,
    // so the edition belongs to the row and not to the suite.
    Jt808Edition edition;
    quint16 messageId;
    // The body as the standard lays it out, in hex.
    const char* body;
};

// Every command code a JT/T 808 terminal takes, with the message and body it becomes.
const Translation Translations[] = {
    {"RollCall", "0,0", Jt808Edition::V2013, Jt808Id::LocationQuery, ""},
    {"TrackTenTimes", "1,30,10", Jt808Edition::V2013, Jt808Id::TemporaryTracking, "001e0000012c"},
    {"TrackNoMore", "1,30,0", Jt808Edition::V2019, Jt808Id::TemporaryTracking, "000000000000"},
    {"ContinuousTracking", "2,60", Jt808Edition::V2013, Jt808Id::SetParameters, "0100000029040000003c"},
    {"TcpInterval", "32,60,10", Jt808Edition::V2013, Jt808Id::SetParameters, "0100000029040000003c"},
    {"UdpInterval", "33,15,1", Jt808Edition::V2019, Jt808Id::SetParameters, "0100000029040000000f"},
    {"ReportInterval", "45,120", Jt808Edition::V2013, Jt808Id::SetParameters, "01000000290400000078"},
    // 54 knots are 100 km/h.
    {"SpeedLimit", "8,54,5,1,10", Jt808Edition::V2013, Jt808Id::SetParameters, "0200000055040000006400000056040000000a"},
    {"ClearAlarm", "6,0", Jt808Edition::V2013, Jt808Id::AlarmConfirmation, "000018700009"},
    {"ConfirmAlarm", "15,0", Jt808Edition::V2019, Jt808Id::AlarmConfirmation, "000018700009"},
    {"Text2013", "10,9,YWJj", Jt808Edition::V2013, Jt808Id::TextMessage, "09616263"},
    // 2019: the emergency flag becomes priority 10, then text type 1 (notice).
    {"EmergencyText2019", "10,9,YWJj", Jt808Edition::V2019, Jt808Id::TextMessage, "0a01616263"},
    {"ServiceText2019", "10,4,YWJj", Jt808Edition::V2019, Jt808Id::TextMessage, "0501616263"},
    {"DoorShut2013", "46,0", Jt808Edition::V2013, Jt808Id::VehicleControl, "01"},
    {"DoorOpen2013", "46,1", Jt808Edition::V2013, Jt808Id::VehicleControl, "00"},
    {"DoorShut2019", "46,0", Jt808Edition::V2019, Jt808Id::VehicleControl, "0001000100"},
    {"DoorOpen2019", "46,1", Jt808Edition::V2019, Jt808Id::VehicleControl, "0001000101"},
};

class Jt808TranslationTest : public testing::TestWithParam<Translation> {};

TEST_P(Jt808TranslationTest, CommandBecomesItsMessage)
{
    const Translation& expected = GetParam();
    CommandPayload command;
    QString error;
    // A payload that does not parse stops the case and prints the parser's error, which tells a
    // malformed row apart from a wrong translation.
    ASSERT_TRUE(ReadCommandPayload(expected.payload, command, error)) << error.toStdString();
    // An empty optional means the command has no message in that edition, and the next assertion
    // refuses that for every row of the table.
    const std::optional<Jt808Command> translated = TranslateJt808Command(command, expected.edition);
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->messageId, expected.messageId);
    // toHex writes lowercase digits, so table bodies must be written in lowercase. The RollCall
    // row expects an empty body.
    EXPECT_EQ(translated->body.toHex(), QByteArray(expected.body));
    // Besides id and body, every translation must carry non-empty scribe and done texts. What they
    // say is not checked here.
    EXPECT_FALSE(translated->scribe.isEmpty());
    EXPECT_FALSE(translated->done.isEmpty());
}

// Names each case after its row, e.g.
// Codes/Jt808TranslationTest.CommandBecomesItsMessage/RollCall.
INSTANTIATE_TEST_SUITE_P(Codes, Jt808TranslationTest, testing::ValuesIn(Translations),
                         [](const testing::TestParamInfo<Translation>& test) { return std::string(test.param.name); });

TEST(Jt808Translation, CodesATerminalCannotReadHaveNoMessage)
{
    // Fuel cut, cold start, a custom alarm (code 10's other form), a fence, no report interval.
    for (const char* payload : {"11,1", "7,0", "10,1,1,1", "12,1,1,113.1,23.1,113.5,23.5", "45,0"}) {
        CommandPayload command;
        QString error;
        // Each payload must still parse, so the empty result comes from translation and not from
        // reading.
        ASSERT_TRUE(ReadCommandPayload(payload, command, error)) << payload;
        // Only V2013 is tried, and the optional converts to false when there is no message.
        EXPECT_FALSE(TranslateJt808Command(command, Jt808Edition::V2013)) << payload;
    }
}

TEST(Jt808Vocabulary, OnlyBitsThatTurnOnRaiseAlarms)
{
    // Gathers the bit number of each kind RaisedJt808Alarms returns, in its order, so the
    // expectations compare plain lists.
    const auto bits = [](quint32 before, quint32 now) {
        QList<int> raised;
        for (const Jt808AlarmKind* kind : RaisedJt808Alarms(before, now)) {
            raised << kind->bit;
        }
        return raised;
    };
    EXPECT_EQ(bits(0, 0), QList<int>{});
    // 0x80000023 is 0x80000000 + 0x20 + 0x2 + 0x1. Starting from no alarms, bits 0, 1, 5 and 31
    // are raised, and they are listed from the lowest.
    EXPECT_EQ(bits(0, 0x80000023u), (QList<int>{0, 1, 5, 31}));
    // A bit that was already set is not raised again. With bit 1 held, going from 0x2 to 0x3
    // raises only bit 0.
    EXPECT_EQ(bits(0x2u, 0x2u), QList<int>{});
    EXPECT_EQ(bits(0x2u, 0x3u), QList<int>{0});
    // Every bit has its own kind, and the two the seats hold back as abnormal read as such.
    ASSERT_EQ(Jt808AlarmKinds().size(), 32);
    // The kinds are indexed by bit, so Jt808AlarmKinds()[n] is the kind for bit n.
    for (int bit = 0; bit < 32; ++bit) {
        EXPECT_EQ(Jt808AlarmKinds()[bit].bit, bit);
    }
    EXPECT_TRUE(QString::fromUtf16(Jt808AlarmKinds()[1].description).contains(u"超速行驶中"));
    EXPECT_TRUE(QString::fromUtf16(Jt808AlarmKinds()[5].description).contains(u"天线开路"));
}

TEST(Jt808Vocabulary, StatusBitsReadAsTheStateText)
{
    // Each case sets only status, alarm and speed on an otherwise default location. The four rows
    // pin down how cut flags, an alarm and zero or nonzero speed change the detail text.
    struct Case {
        quint32 status;
        quint32 alarm;
        double speed;
        const char16_t* state;
        const char16_t* detail;
    };
    const Case cases[] = {
        {Jt808Status::AccOn | Jt808Status::Located, 0, 40, u"ACC开 定位", u"正常行驶"},
        {0, 0, 0, u"ACC关 未定位", u"停车"},
        {Jt808Status::Located | Jt808Status::OilCut | Jt808Status::CircuitCut, 0, 0, u"ACC关 定位 断油 断电", u"断油断电"},
        {Jt808Status::AccOn | Jt808Status::Located | Jt808Status::FrontDoorOpen, Jt808Alarm::Overspeed, 95, u"ACC开 定位 车门开",
         u"超速行驶中"},
    };
    for (const Case& expected : cases) {
        Jt808Location location;
        location.status = expected.status;
        location.alarm = expected.alarm;
        location.speed = expected.speed;
        EXPECT_EQ(Jt808StatusText(location), QString::fromUtf16(expected.state));
        EXPECT_EQ(Jt808DetailText(location), QString::fromUtf16(expected.detail));
    }
}

} // namespace
