/*
 * Checks LinkEncoder and the payload builders against exact bytes and against LinkDecoder reading
 * their output back. wire() assembles the expected line from a LinkKind by hand, so Line() is
 * compared with an independent build. The field tests pin where quotes appear and that
 * SplitCommaText restores the fields, and the LinkSequence test pins the first number and the
 * wrap.
 */
#include "commatext.h"
#include "gbk.h"
#include "linkencoder.h"
#include "linkrecorder.h"

#include <gtest/gtest.h>

namespace {

// Same form as WireLine: the marker, main and sub type, the Base64 of the GBK payload, a final
// comma and the line end.
QByteArray wire(LinkKind kind, const QString& payload)
{
    return "##," + QByteArray::number(kind.mainType) + ',' + QByteArray::number(kind.subType) + ','
        + Gbk::encode(payload).toBase64() + ",\r\n";
}

// A position report as the server builds it: named fields, the date and the time apart, the
// texts quoted where a blank or a comma would split them; the client reads it back whole.
TEST(LinkEncoder, PositionReportByNamedFields)
{
    using enum PositionField;
    // The precision arguments fix the decimals: 23.12 with 6 gives 23.120000, 60.54 with 1 gives
    // 60.5, and true is written as 1. The detail is quoted for its comma and the status for its
    // blank.
    const LinkPayload<PositionField> payload = LinkPayload<PositionField>()
                                                   .set(Target, u"13800000001"_qs)
                                                   .set(Valid, true)
                                                   .set(Latitude, 23.12, 6)
                                                   .set(Longitude, 113.27, 6)
                                                   .set(Speed, 60.54, 1)
                                                   .set(Direction, 90)
                                                   .set(DetailText, u"正常,行驶"_qs)
                                                   .set(GpsDate, QDate(2026, 12, 12))
                                                   .set(GpsTime, QTime(8, 30))
                                                   .set(StatusText, u"ACC开 定位"_qs);
    const QString text = u"13800000001,1,23.120000,113.270000,60.5,90,\"正常,行驶\",2026-12-12,08:30:00,\"ACC开 定位\""_qs;
    EXPECT_EQ(payload.text(), text);
    const QByteArray line = LinkEncoder::Line(LinkKinds::PositionReport, payload);
    EXPECT_EQ(line, wire(LinkKinds::PositionReport, text));

    LinkDecoder decoder;
    LinkRecorder recorder(decoder);
    decoder.ProcessReceived(line);
    // The decoder reads the six-decimal coordinates back as 23.12 and 113.27 and joins the date
    // and time again.
    EXPECT_EQ(recorder.lines, QStringList{u"Gps|13800000001|1|23.12|113.27|60.5|90|2026-12-12 08:30:00|正常,行驶|ACC开 定位"_qs});
}

struct FieldCase {
    const char* name;
    QStringList fields;
    QString text;
};

void PrintTo(const FieldCase& test, std::ostream* out)
{
    *out << test.name;
}

class PayloadFieldsTest : public testing::TestWithParam<FieldCase> {};

// Each row's fields are set by index; the text must match exactly and must split back into the
// same fields.
TEST_P(PayloadFieldsTest, QuotesOnlyWhereTheSplitWouldChangeAField)
{
    LinkPayloadFields payload;
    for (qsizetype i = 0; i < GetParam().fields.size(); ++i) {
        payload.set(i, GetParam().fields[i]);
    }
    EXPECT_EQ(payload.text(), GetParam().text);
    EXPECT_EQ(SplitCommaText(payload.text()), GetParam().fields);
}

// Plain fields stay bare. A blank, comma, quote, control character or leading blank each force
// quotes, with an inner quote doubled. Empty fields between others stay bare, but a lone empty
// field is written as two quotes.
const FieldCase FieldCases[] = {
    {"Plain", {u"13800000001"_qs, u"超速行驶中"_qs}, u"13800000001,超速行驶中"_qs},
    {"BlankCommaQuote", {u"a b"_qs, u"a,b"_qs, u"say \"hi\""_qs}, u"\"a b\",\"a,b\",\"say \"\"hi\"\"\""_qs},
    {"ControlCharacterAndLeadingBlank", {u"tab\there"_qs, u" lead"_qs}, u"\"tab\there\",\" lead\""_qs},
    {"EmptyFieldsBetweenCommas", {QString(), u"x"_qs, QString()}, u",x,"_qs},
    {"OnlyFieldEmpty", {QString()}, u"\"\""_qs},
};

INSTANTIATE_TEST_SUITE_P(Fields, PayloadFieldsTest, testing::ValuesIn(FieldCases),
                         [](const testing::TestParamInfo<FieldCase>& test) { return std::string(test.param.name); });

TEST(LinkEncoder, PayloadEndsWithTheLastFieldSetAndTheSubTypeCanCarryAValue)
{
    using enum AlarmField;
    // By the expected text, Target, Reserved and AlarmDescription sit at indexes 0, 8 and 10. The
    // unset fields between them stay empty, and nothing follows the last field set.
    const LinkPayload<AlarmField> payload = LinkPayload<AlarmField>().set(Target, u"T"_qs).set(Reserved, 0).set(AlarmDescription, u"d"_qs);
    EXPECT_EQ(payload.text(), u"T,,,,,,,,0,,d"_qs);
    // withSubType replaces only the sub type; the expectation gives main type 7 and sub type 10.
    EXPECT_EQ(LinkEncoder::Line(LinkKinds::AlarmReport.withSubType(LinkKinds::HandledElsewhereAlarmClass), payload),
              wire({7, 10}, payload.text()));
}

TEST(LinkEncoder, DataLineByteForByte)
{
    // The expected bytes pin the exact Base64 field, including the GBK bytes of Chinese text.
    EXPECT_EQ(LinkEncoder::DataLine(2, 1, u"13800000001"_qs, u"0,0"_qs), QByteArray("##,2,1,MTM4MDAwMDAwMDEsMCww,\r\n"));
    EXPECT_EQ(LinkEncoder::DataLine(7, 101, u"0"_qs, u"粤A测试"_qs), QByteArray("##,7,101,MCzUwUGy4srU,\r\n"));
}

TEST(LinkEncoder, LogonLineByteForByte)
{
    // The log-on line is fixed byte for byte for both ASCII and Chinese credentials.
    EXPECT_EQ(LinkEncoder::LogonLine(u"admin"_qs, u"p@ss"_qs, u"DISPATCH-01"_qs, u"6-8-6"_qs),
              QByteArray("##,0,0,YWRtaW4scEBzcyxESVNQQVRDSC0wMSg2LTgtNik=,\r\n"));
    EXPECT_EQ(LinkEncoder::LogonLine(u"张三"_qs, u"密码"_qs, u"host"_qs, u"6-8-6"_qs),
              QByteArray("##,0,0,1cXI/SzD3MLrLGhvc3QoNi04LTYp,\r\n"));
}

TEST(LinkSequence, StartsAt10001AndSkipsLowNumbersOnWrap)
{
    LinkSequence fresh;
    EXPECT_EQ(fresh.NextSequence(), 10001);
    EXPECT_EQ(fresh.NextSequence(), 10002);

    LinkSequence nearEnd(0xFFFFFFFEu);
    // NextSequence returns int, so 0xFFFFFFFF is compared after a cast to quint32.
    EXPECT_EQ(quint32(nearEnd.NextSequence()), 0xFFFFFFFFu);
    // The call after the highest value wraps to 10000, not to 0, and counting goes on from there.
    EXPECT_EQ(nearEnd.NextSequence(), 10000);
    EXPECT_EQ(nearEnd.NextSequence(), 10001);
}

} // namespace
