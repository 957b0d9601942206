/*
 * Checks what LinkDecoder raises for each kind of line, mostly through one table of rows. Each row
 * gives a main type, a sub type, a payload and the exact LinkRecorder records expected. Every row
 * runs through a fresh decoder acting as a monitoring client unless the row asks for a local
 * client, and a fixed local address serves the row that describes this connection. The rows pin
 * field counts, number and time parsing, quoting and blank rules, Base64 inner fields and which
 * sub types stay silent. The remaining tests cover invalid Base64, a main type that is no integer,
 * the debug echo, a failing session handler, copies of raised records and a decoder with no
 * handlers.
 */
#include "gbk.h"
#include "linkrecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a comma list of `fields` fields, `first` followed by t1, t2 and so on; unitInfo("7", 3)
// gives "7,t1,t2".
QString unitInfo(const QString& first, int fields)
{
    QStringList parts{first};
    for (int i = 1; i < fields; ++i) {
        parts << u"t"_qs + QString::number(i);
    }
    return parts.join(u',');
}

// Nine comma fields. The blank between date and time makes ten once blanks also split fields, and
// the rows show that nine or eleven fields raise nothing.
const QString Position = u"13800000001,1,23.12,113.27,60.5,90.5,正常行驶,2026-12-12 08:30:00,ACC开"_qs;
// Eleven fields, with longitude before latitude and with the date and time as separate fields.
const QString Alarm = u"13800000001,1,113.27,23.12,80,90,2026-12-12,08:31:00,x,紧急报警(SOS)：3次,天线开路"_qs;
// The twelfth field carries the alarm key. Only for a local client is the key acknowledged, with a
// main type 7, sub type 99 send, and copied into the record, and not at all for alarm class 10.
const QString AlarmKeyed = Alarm + u",K42"_qs;
// The recorded direction is 90 because the wire's 90.5 rounds half to even.
const QString GpsEvent = u"Gps|13800000001|1|23.12|113.27|60.5|90|2026-12-12 08:30:00|正常行驶|ACC开"_qs;
// The alarm class comes from the sub type (2 in most rows), and the empty key leaves the record
// ending in "|".
const QString AlarmEvent = u"Alarm|13800000001|1|113.27|23.12|80|90|2026-12-12 08:31:00|2|紧急报警(SOS)：3次|天线开路|"_qs;

// One row of the dispatch table. expected lists every record in order, so an empty list means the
// line must raise nothing at all, not even OtherData.
struct DispatchCase {
    const char* name;
    int mainType;
    int subType;
    QString payload;
    // "{line}" stands for the whole received line, "{body}" for it without its markers.
    QStringList expected;
    bool isLocalClient = false;
};

// Lets gtest print a row by its name.
void PrintTo(const DispatchCase& test, std::ostream* out)
{
    *out << test.name;
}

class DispatchTable : public testing::TestWithParam<DispatchCase> {};

// A fresh decoder per row keeps buffered bytes and earlier records from leaking between rows.
TEST_P(DispatchTable, RaisesTheEventsOfTheRow)
{
    const DispatchCase& test = GetParam();
    LinkDecoder decoder;
    decoder.IsLocalClient = test.isLocalClient;
    // Matches the address in the OtherClientIsThisConnection row, so that row describes this
    // connection and is skipped.
    decoder.LocalAddress = u"127.0.0.1:40000"_qs;
    LinkRecorder recorder(decoder);

    const QByteArray line = WireLine(test.mainType, test.subType, test.payload);
    decoder.ProcessReceived(line);

    QStringList expected;
    for (QString event : test.expected) {
        event.replace(u"{line}"_qs, QString::fromLatin1(line));
        // mid(2, size - 4) drops the leading "##" and the trailing "\r\n"; for "##,0,9,YWJj,\r\n"
        // it gives ",0,9,YWJj,".
        event.replace(u"{body}"_qs, QString::fromLatin1(line.mid(2, line.size() - 4)));
        expected << event;
    }
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_EQ(decoder.bufferedSize(), 0);
}

// Log-on sub type 1 is accepted and 3 refused, and a field that is no integer counts as -1. Unit
// info below nine fields is ignored, twenty fields go to OtherData, and thirty-six are decoded
// with the fields after the first stored from index 0, so index 35 stays empty. Position
// directions round half to even (90.5 to 90, 91.5 to 92, 89.5 to 90), while an alarm direction
// that is no integer becomes 0. Operations need four fields; three or five give type 9 with the
// raw payload.
const DispatchCase Cases[] = {
    {"LogOnAccepted", 0, 1, u"1,100,登录成功,2"_qs, {u"LogResult|1|1|100|登录成功|2"_qs}},
    {"LogOnRefused", 0, 3, u"x,5,用户名或密码错误"_qs, {u"LogResult|0|-1|5|用户名或密码错误|-1"_qs}},
    {"UnitInfoBelowNineFieldsIgnored", 0, 2, unitInfo(u"7"_qs, 8), {}},
    {"UnitInfoOfTwentyFieldsReported", 0, 2, unitInfo(u"7"_qs, 20), {u"OtherData|{line}"_qs}},
    {"UnitInfoNonIntegerReported", 0, 2, unitInfo(u"x"_qs, 36), {u"OtherData|{line}"_qs}},
    {"UnitInfoDecoded", 0, 2, unitInfo(u"7"_qs, 36), {u"MobleInfo|7|t1|t35|"_qs}},
    {"HeartbeatReply", 0, 5, u"心跳,more"_qs, {u"SendResult|0|999|心跳"_qs}},
    {"HeartbeatReplyEmpty", 0, 5, QString(), {u"SendResult|0|999|"_qs}},
    {"HeartbeatReplyQuotedAfterBlanks", 0, 5, u"  \"心 跳\",x"_qs, {u"SendResult|0|999|心 跳"_qs}},
    {"OtherClient", 0, 6, u"10.0.0.9:5000,调度员,b,c"_qs, {u"ClientInfo|0|10.0.0.9:5000|调度员|b|c"_qs}},
    {"OtherClientIsThisConnection", 0, 6, u"127.0.0.1:40000,a,b,c"_qs, {}},
    {"OtherClientTooShort", 0, 6, u"10.0.0.9:5000,a,b"_qs, {}},
    {"OtherClientGone", 0, 7, u"10.0.0.9:5000,x"_qs, {u"ClientDisconnect|0|10.0.0.9:5000,x"_qs}},
    {"SessionUnknownSubType", 0, 9, u"abc"_qs, {u"OtherData|{body}"_qs}},
    {"CommandResult", 2, 1, u"13800000001,6,终端已应答"_qs, {u"SendResult|13800000001|6|终端已应答"_qs}},
    {"CommandResultWithoutText", 2, 0, u"13800000001,x"_qs, {u"SendResult|13800000001|-1|"_qs}},
    {"CommandResultQuotedText", 2, 1, u"13800000001,7,\"发送 失败,重试\""_qs, {u"SendResult|13800000001|7|发送 失败,重试"_qs}},
    {"MainThreeSilent", 3, 0, u"a,b"_qs, {}},
    {"MainFourSilent", 4, 7, u"a,b"_qs, {}},
    {"Position", 5, 0, Position, {GpsEvent}},
    {"PositionHalfDirectionToEven", 5, 0, QString(Position).replace(u",90.5,"_qs, u",91.5,"_qs),
     {QString(GpsEvent).replace(u"|90|"_qs, u"|92|"_qs)}},
    {"PositionNineFields", 5, 0, Position.section(u',', 0, 7).replace(u' ', u','), {}},
    {"PositionElevenFields", 5, 0, Position + u",extra"_qs, {}},
    {"PositionBadDate", 5, 0, QString(Position).replace(u"2026-12-12"_qs, u"2026-13-12"_qs), {u"OtherData|{line}"_qs}},
    {"PositionBadNumbersCountZero", 5, 0, u"T,0,x,1e400,,-,行驶,2026-12-12 08:30:00,s"_qs,
     {u"Gps|T|0|0|0|0|0|2026-12-12 08:30:00|行驶|s"_qs}},
    {"PositionNumberForms", 5, 0, u"T,1,+23.5,1.1327e2,.5,89.5,行驶,2026-12-12,8:30:0,s"_qs,
     {u"Gps|T|1|23.5|113.27|0.5|90|2026-12-12 08:30:00|行驶|s"_qs}},
    {"PositionDateAndTimeAsTwoFields", 5, 0, QString(Position).replace(u' ', u','), {GpsEvent}},
    {"PositionQuotedFieldsKeepCommasBlanksAndQuotes", 5, 0,
     u"\"13800000001\",1,23.12,113.27,60.5,90.5,\"正常, \"\"快\"\" 行驶\",2026-12-12,08:30:00,\"ACC开 定位\""_qs,
     {u"Gps|13800000001|1|23.12|113.27|60.5|90|2026-12-12 08:30:00|正常, \"快\" 行驶|ACC开 定位"_qs}},
    {"PositionBlanksAroundFields", 5, 0, u" 13800000001 ,\t1, 23.12 ,113.27,60.5,90.5,正常行驶,2026-12-12  08:30:00 , ACC开\r\n"_qs,
     {GpsEvent}},
    {"PositionControlCharacterSplitsLikeABlank", 5, 0,
     u"13800000001,1,23.12,113.27,60.5,90.5,正常行驶,2026-12-12\x01" u"08:30:00,ACC开"_qs, {GpsEvent}},
    {"PositionControlCharacterInsideAFieldMakesEleven", 5, 0, QString(Position).replace(u"ACC开"_qs, u"ACC\x1f开"_qs), {}},
    {"PositionLongChineseRuns", 5, 0, QString(Position).replace(u"正常行驶"_qs, u"超速行驶中请注意安全驾驶，限速八十"_qs),
     {QString(GpsEvent).replace(u"正常行驶"_qs, u"超速行驶中请注意安全驾驶，限速八十"_qs)}},
    {"Operation1", 5, 1, u"T,3,内容,说明"_qs, {u"Operation|T|3|内容|说明"_qs}},
    {"Operation2", 5, 2, u"T,4,c,s"_qs, {u"Operation|T|4|c|s"_qs}},
    {"Operation3", 5, 3, u"T,5,c,s"_qs, {u"Operation|T|5|c|s"_qs}},
    {"Operation7", 5, 7, u"T,7,1,s"_qs, {u"Operation|T|7|1|s"_qs}},
    {"Operation10", 5, 10, u"T,8,1,s"_qs, {u"Operation|T|8|1|s"_qs}},
    {"OperationScribe11", 5, 11, u"T,7,0,vq/H6dLRtKbA7Q=="_qs, {u"Operation|T|7|0|警情已处理"_qs}},
    {"OperationScribe13", 5, 13, u"T,1,c,YWJj"_qs, {u"Operation|T|1|c|abc"_qs}},
    {"OperationScribe15", 5, 15, u"T,1,c,YWJj"_qs, {u"Operation|T|1|c|abc"_qs}},
    {"OperationScribe18", 5, 18, u"T,1,c,YWJj"_qs, {u"Operation|T|1|c|abc"_qs}},
    {"OperationScribe19", 5, 19, u"T,1,c,YWJj"_qs, {u"Operation|T|1|c|abc"_qs}},
    {"OperationScribe20", 5, 20, u"T,1,c,YWJj"_qs, {u"Operation|T|1|c|abc"_qs}},
    {"OperationScribe21", 5, 21, u"T,1,c,YWJj"_qs, {u"Operation|T|1|c|abc"_qs}},
    {"OperationScribeNotBase64", 5, 11, u"T,1,c,a*b"_qs, {u"OtherData|{line}"_qs}},
    {"OperationThreeFields", 5, 1, u"T,3,c"_qs, {u"Operation||9|Error|T,3,c"_qs}},
    {"OperationFiveFields", 5, 13, u"T,3,c,d,e"_qs, {u"Operation||9|Error|T,3,c,d,e"_qs}},
    {"OperationTypeNotInteger", 5, 1, u"T,x,c,s"_qs, {u"OtherData|{line}"_qs}},
    {"OperationBlanksAroundFields", 5, 1, u"  T , 3 ,\t内容 , 说明  "_qs, {u"Operation|T|3|内容|说明"_qs}},
    {"OperationQuotedFields", 5, 3, u"T,3,\"a,b\",\"c \"\"d\"\"\""_qs, {u"Operation|T|3|a,b|c \"d\""_qs}},
    {"OperationBlankInsideAFieldMakesFive", 5, 1, u"T,3,a b,c"_qs, {u"Operation||9|Error|T,3,a b,c"_qs}},
    {"OtherOperation", 5, 9, u"a,b,c,d,e"_qs, {u"OtherOperation|9|a|b|c|d|e"_qs}},
    {"OtherOperationTooShort", 5, 9, u"a,b,c,d"_qs, {}},
    {"BusinessSilent4", 5, 4, u"T,1,c,s"_qs, {}},
    {"BusinessSilent12", 5, 12, u"T,1,c,s"_qs, {}},
    {"BusinessSilent22", 5, 22, u"T,1,c,s"_qs, {}},
    {"BusinessSilentNegative", 5, -1, u"T,1,c,s"_qs, {}},
    {"Image", 6, 0, u"T,M,12,3000,x,aW1n,完成"_qs, {u"Image|T|M|12|3000|-1|img|完成"_qs}},
    {"ImageShort", 6, 1, u"T"_qs, {u"Image|T||-1|-1|-1||"_qs}},
    {"AlarmCoordinatesReversed", 7, 2, Alarm, {AlarmEvent}},
    {"AlarmKeyIgnoredForMonitoringClient", 7, 2, AlarmKeyed, {AlarmEvent}},
    {"AlarmKeyAcknowledgedFirst", 7, 2, AlarmKeyed, {u"Send|7|99|13800000001|K42"_qs, AlarmEvent + u"K42"_qs}, true},
    {"AlarmKeyNotTakenForClassTen", 7, 10, AlarmKeyed,
     {QString(AlarmEvent).replace(u"|2|紧急"_qs, u"|10|紧急"_qs)}, true},
    {"AlarmTooShort", 7, 0, Alarm.section(u',', 0, 9), {}},
    {"AlarmDirectionNotInteger", 7, 1, QString(Alarm).replace(u",90,"_qs, u",90.5,"_qs),
     {QString(AlarmEvent).replace(u"|90|"_qs, u"|0|"_qs).replace(u"|2|紧急"_qs, u"|1|紧急"_qs)}},
    {"AlarmBadTime", 7, 1, QString(Alarm).replace(u"08:31:00"_qs, u"8h"_qs), {u"OtherData|{line}"_qs}},
    {"CallCentre8", 8, 3, u"a,b"_qs, {u"Cti|3|a,b"_qs}},
    {"CallCentre88", 88, 1, u"x"_qs, {u"Cti|1|x"_qs}},
    {"ImageNew", 60, 0, u"T,aW1n"_qs, {u"ImageNew|T|img"_qs}},
    {"UnknownMainOne", 1, 0, u"a"_qs, {u"OtherData|{line}"_qs}},
    {"UnknownMainNegative", -3, 0, u"a"_qs, {u"OtherData|{line}"_qs}},
    {"UnknownMain99", 99, 0, u"a"_qs, {u"OtherData|{line}"_qs}},
};

// The generator turns each row's name into the test name; gtest needs these unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, DispatchTable, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<DispatchCase>& test) { return std::string(test.param.name); });

class DecoderTest : public testing::Test {
protected:
    LinkDecoder decoder;
    LinkRecorder recorder{decoder};
};

TEST_F(DecoderTest, InvalidBase64DropsTheLine)
{
    // The four fields are a bad character, a single character, padding followed by data, and too
    // much padding.
    for (const QByteArray& field : {QByteArray("YW*j"), QByteArray("Y"), QByteArray("YW=a"), QByteArray("Y===")}) {
        decoder.ProcessReceived(WireLine(0, 1, field));
        decoder.ProcessReceived(WireLine(99, 0, field));
    }
    // Neither the session row nor the unknown main type may raise anything, OtherData included;
    // the streamed text lists whatever was raised.
    EXPECT_TRUE(recorder.lines.isEmpty()) << recorder.lines.join(u'\n').toStdString();
}

TEST_F(DecoderTest, MainTypeFieldThatIsNoIntegerCountsAsMinusOne)
{
    // "x" counts as main type -1, which is unknown, so the whole line comes out as OtherData.
    decoder.ProcessReceived("##,x,0,YQ==,\r\n");
    EXPECT_EQ(recorder.lines, QStringList{u"OtherData|##,x,0,YQ==,\r\n"_qs});
}

TEST_F(DecoderTest, DebugEchoPrecedesTheEvent)
{
    // With DebugEcho on, the decoded payload goes out as prefixed OtherData before the line's own
    // event.
    decoder.DebugEcho = true;
    decoder.ProcessReceived(WireLine(2, 1, u"T,6"_qs));
    EXPECT_EQ(recorder.lines, (QStringList{u"OtherData|调试数据：T,6"_qs, u"SendResult|T|6|"_qs}));
}

TEST_F(DecoderTest, SessionHandlerErrorBecomesOtherData)
{
    // A throwing log-on handler does not escape ProcessReceived; the line is reported as OtherData
    // instead. The framing tests show the opposite for the position handler, whose exception
    // propagates.
    decoder.events.OnRecvLogResult = [](bool, int, int, const QString&, int) { throw std::runtime_error("boom"); };
    const QByteArray line = WireLine(0, 1, u"1,2,ok,3"_qs);
    decoder.ProcessReceived(line);
    EXPECT_EQ(recorder.lines, QStringList{u"OtherData|"_qs + QString::fromLatin1(line)});
}

// The decoder raises every report from the same record: what a handler keeps stays as it was.
TEST_F(DecoderTest, ReportsKeptByAHandlerStayAsRaised)
{
    QList<std::pair<QString, TGpsData>> kept;
    // Appends a copy of each record. The second line uses separate date and time fields and a
    // quoted status that contains a blank.
    decoder.events.OnRecvGps = [&](const QString& target, TGpsData& gps) { kept.append({target, gps}); };
    decoder.ProcessReceived(WireLine(5, 0, Position)
                            + WireLine(5, 0, u"13900000002,0,22.5,114.1,0,180,停车,2026-12-13,23:59:59,\"ACC关 定位\""_qs));
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].first, u"13800000001"_qs);
    EXPECT_EQ(kept[0].second.gpsTime, QDateTime(QDate(2026, 12, 12), QTime(8, 30)));
    EXPECT_EQ(kept[0].second.detailText, u"正常行驶"_qs);
    EXPECT_EQ(kept[0].second.statusText, u"ACC开"_qs);
    EXPECT_EQ(kept[1].first, u"13900000002"_qs);
    EXPECT_EQ(kept[1].second.gpsTime, QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    EXPECT_EQ(kept[1].second.statusText, u"ACC关 定位"_qs);
}

TEST_F(DecoderTest, UnassignedEventsAreNotRaised)
{
    // No recorder is attached, so no handler is assigned; all three lines must still be consumed
    // without any event, leaving nothing buffered.
    LinkDecoder bare;
    bare.ProcessReceived(WireLine(5, 0, Position) + WireLine(7, 1, Alarm) + WireLine(99, 0, u"x"_qs));
    EXPECT_EQ(bare.bufferedSize(), 0);
}

} // namespace
