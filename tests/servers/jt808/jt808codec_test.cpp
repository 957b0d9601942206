/*
 * Checks the JT/T 808 codec against hand-written bytes: frame decoding and encoding with escapes,
 * check codes, 2013 and 2019 headers and sub-packages; the stream framer that cuts runs between
 * flags; location bodies, batches and answers; registration and authentication bodies; platform
 * bodies; and the error each reader gives for broken input. Most groups are parameterised suites
 * whose case structs carry a name, used both as the gtest case name and, through the constrained
 * PrintTo, as the printout of a failing case. Readers return Jt808Read values, which valueOf
 * unwraps while recording any failure.
 */
#include "jt808frame.h"
#include "jt808framing.h"
#include "jt808location.h"
#include "jt808messages.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Found by argument lookup, so it has to live beside QDateTime.
inline void PrintTo(const QDateTime& time, std::ostream* out)
{
    *out << time.toString(Qt::ISODateWithMs).toStdString();
}

namespace {

// Every frame and body below is written out by hand from the field layouts, check codes included,
// so that the codec is never checked against itself.
QByteArray hex(const char* text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so a typo in a vector shortens
    // the bytes instead of failing. The strings here must hold whole pairs of digits.
    return QByteArray::fromHex(text);
}

// The time a terminal's clock shows in Beijing, as the server's local time.
qint64 beijing(int year, int month, int day, int hour, int minute, int second)
{
    // A fixed offset of +8 hours with no daylight saving, so 2024-02-29 23:59:58 in Beijing is
    // 15:59:58 UTC. The result is in milliseconds since the epoch, as Jt808Location::time is
    // compared.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(8 * 3600)).toMSecsSinceEpoch();
}

template <typename T>
T valueOf(const Jt808Read<T>& read)
{
    // A failed read records a test failure with the reader's error but still returns its value.
    // The caller goes on, and further mismatches against that value may be reported after it.
    EXPECT_TRUE(read.ok()) << read.error.toStdString();
    return read.value;
}

// A failed case shows its name rather than its bytes.
template <typename Case>
    requires requires(const Case& testCase) { testCase.name; }
// Constrained to types with a name member, so it covers every case struct here without catching
// other types. gtest finds it by argument lookup because the case structs live in this same
// namespace.
void PrintTo(const Case& testCase, std::ostream* out)
{
    *out << testCase.name;
}

template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& test)
{
    // Gives the case's name as the gtest parameter name. Names must be unique within a suite and
    // may hold only letters, digits and underscores.
    return test.param.name;
}

// A location body of 28 bytes: alarm 1 (emergency), status ACC, located, south and west,
// 33.123456 S 151.209300 W, 52 m, 60.5 km/h, 270 degrees, 2024-02-29 23:59:58 in Beijing.
constexpr const char* SouthWestBody = "00000001"
                                      "0000000f"
                                      "01f96c80"
                                      "09034554"
                                      "0034"
                                      "025d"
                                      "010e"
                                      "240229235958";

// The location SouthWestBody reads to. The South and West status bits go with the negative
// latitude and longitude, and the reader and the writer must agree on that sign.
Jt808Location southWest()
{
    Jt808Location location;
    location.alarm = Jt808Alarm::Emergency;
    location.status = Jt808Status::AccOn | Jt808Status::Located | Jt808Status::South | Jt808Status::West;
    location.latitude = -33.123456;
    location.longitude = -151.2093;
    location.altitude = 52;
    location.speed = 60.5;
    location.direction = 270;
    location.time = beijing(2024, 2, 29, 23, 59, 58);
    return location;
}

// 64 bytes: north and east, standing, at 2026-01-01 00:00:00 in Beijing, with every additional
// item read, in the order the writer puts them.
constexpr const char* EveryItemBody = "00000000"
                                      "00000003"
                                      "0157fb6a"
                                      "06cc6289"
                                      "0000"
                                      "0000"
                                      "0000"
                                      "260101000000"
                                      "01040001e240"
                                      "02020309"
                                      "03020258"
                                      "250400000003"
                                      "2a020005"
                                      "2b0400640032"
                                      "30011f"
                                      "31010c";

// The location EveryItemBody reads to. Every optional field is set, so the writer must emit each
// additional item, in the order the body holds them.
Jt808Location everyItem()
{
    Jt808Location location;
    location.status = Jt808Status::AccOn | Jt808Status::Located;
    location.latitude = 22.54321;
    location.longitude = 114.057865;
    location.time = beijing(2026, 1, 1, 0, 0, 0);
    // expectSameLocation compares these with EXPECT_EQ and not EXPECT_DOUBLE_EQ, so reading the
    // item must give back exactly the value each literal makes.
    location.mileage = 12345.6;
    location.fuel = 77.7;
    location.recorderSpeed = 60.0;
    location.vehicleSignals = 3;
    location.ioStatus = 5;
    location.analog = 0x00640032;
    location.signalStrength = 31;
    location.satellites = 12;
    return location;
}

// Compares field by field, so a failure names the field. Coordinates and speed allow for the
// rounding of doubles, and every other field must be equal.
void expectSameLocation(const Jt808Location& actual, const Jt808Location& expected)
{
    EXPECT_EQ(actual.alarm, expected.alarm);
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_DOUBLE_EQ(actual.latitude, expected.latitude);
    EXPECT_DOUBLE_EQ(actual.longitude, expected.longitude);
    EXPECT_EQ(actual.altitude, expected.altitude);
    EXPECT_DOUBLE_EQ(actual.speed, expected.speed);
    EXPECT_EQ(actual.direction, expected.direction);
    EXPECT_EQ(actual.time, expected.time);
    EXPECT_EQ(actual.mileage, expected.mileage);
    EXPECT_EQ(actual.fuel, expected.fuel);
    EXPECT_EQ(actual.recorderSpeed, expected.recorderSpeed);
    EXPECT_EQ(actual.vehicleSignals, expected.vehicleSignals);
    EXPECT_EQ(actual.ioStatus, expected.ioStatus);
    EXPECT_EQ(actual.analog, expected.analog);
    EXPECT_EQ(actual.signalStrength, expected.signalStrength);
    EXPECT_EQ(actual.satellites, expected.satellites);
}

// Frames ------------------------------------------------------------------------------------------

struct FrameCase {
    const char* name;
    // Between the flags, still escaped.
    const char* escaped;
    quint16 messageId;
    Jt808Edition edition;
    quint8 protocolVersion;
    quint8 encryption;
    // As the header reports it: 12 digits in 2013 and 20 in 2019, leading zeros kept.
    const char* phone;
    quint16 serial;
    // Both stay 0 when the frame is not split into packages.
    quint16 packageCount;
    quint16 packageIndex;
    const char* body;
};

class Jt808FrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(Jt808FrameTest, DecodesTheHeaderAndTheBody)
{
    const FrameCase& frame = GetParam();
    // The case bytes exclude the flags, so none are added before decoding.
    const Jt808Read<Jt808Frame> decoded = DecodeJt808Frame(hex(frame.escaped));
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    const Jt808Header& header = decoded.value.header;
    EXPECT_EQ(header.messageId, frame.messageId);
    EXPECT_EQ(header.edition, frame.edition);
    EXPECT_EQ(header.protocolVersion, frame.protocolVersion);
    EXPECT_EQ(header.encryption, frame.encryption);
    EXPECT_EQ(header.phone, QString::fromLatin1(frame.phone));
    EXPECT_EQ(header.serial, frame.serial);
    EXPECT_EQ(header.packageCount, frame.packageCount);
    EXPECT_EQ(header.packageIndex, frame.packageIndex);
    EXPECT_EQ(decoded.value.body.toHex(), QByteArray(frame.body));
}

TEST_P(Jt808FrameTest, EncodesBackToTheSameBytes)
{
    const FrameCase& frame = GetParam();
    const Jt808Read<Jt808Frame> decoded = DecodeJt808Frame(hex(frame.escaped));
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    // Re-encoding what was decoded must give the same bytes with a flag on each side. This pins
    // down escaping, phone digits and the check code as well as the header fields.
    EXPECT_EQ(EncodeJt808Frame(decoded.value.header, decoded.value.body).toHex(), "7e" + QByteArray(frame.escaped) + "7e");
}

// Short names keep the case tables below readable.
constexpr Jt808Edition V2013 = Jt808Edition::V2013;
constexpr Jt808Edition V2019 = Jt808Edition::V2019;

// A 2019 header is longer than a 2013 one: it carries a protocol version and a 20-digit phone, as
// the Location2019 and Heartbeat2019WithoutBody cases show against the 2013 ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, Jt808FrameTest,
    testing::Values(
        FrameCase{"Location2013",
                  "0200001c0139123456780001"
                  "000000010000000f01f96c80090345540034025d010e240229235958"
                  "67",
                  0x0200, V2013, 1, 0, "013912345678", 1, 0, 0, SouthWestBody},
        FrameCase{"Heartbeat2019WithoutBody", "000240000100000000013912345678000576", 0x0002, V2019, 1, 0, "00000000013912345678", 5, 0, 0, ""},
        FrameCase{"Location2019",
                  "02004040010000000001991234567802030000000000000003"
                  "0157fb6a06cc628900000000000026010100000001040001e24002020309030202582504000000032a0200052b040064003230011f31010c"
                  "c2",
                  0x0200, V2019, 1, 0, "00000000019912345678", 0x0203, 0, 0, EveryItemBody},
        // The body holds 7e 7d and the check code is 7d.
        FrameCase{"FlagAndEscapeInTheBodyAndTheCheckCode", "0001000501391234567801ca7d027d018001007d01", 0x0001, V2013, 1, 0,
                  "013912345678", 0x01ca, 0, 0, "7e7d800100"},
        FrameCase{"CheckCodeIsAFlag", "0001000501391234567801c97d027d018001007d02", 0x0001, V2013, 1, 0, "013912345678", 0x01c9, 0,
                  0, "7e7d800100"},
        FrameCase{"SubPackaged2013", "080120040139123456780010000300020102030408", 0x0801, V2013, 1, 0, "013912345678", 0x0010, 3, 2,
                  "01020304"},
        FrameCase{"SubPackaged2019", "0801600201000000000139123456780011000200020a0b4a", 0x0801, V2019, 1, 0,
                  "00000000013912345678", 0x0011, 2, 2, "0a0b"},
        FrameCase{"RsaEncrypted", "010204040139123456780012a1a2a3a425", 0x0102, V2013, 1, 1, "013912345678", 0x0012, 0, 0, "a1a2a3a4"},
        // Digits above 9 are shown as hex letters and written back as they came.
        FrameCase{"PhoneWithNibblesAboveNine", "000200000139123456ff0013a6", 0x0002, V2013, 1, 0, "0139123456FF", 0x0013, 0, 0, ""}),
    caseName<FrameCase>);

struct BrokenFrameCase {
    const char* name;
    // A QByteArray and not hex text, so a case can build input that hex() would not, such as the
    // run past Jt808::MaxEscapedFrame.
    QByteArray escaped;
    // Words of the error, so that a frame refused for another reason fails the case.
    const char* error;
};

class Jt808BrokenFrameTest : public testing::TestWithParam<BrokenFrameCase> {};

TEST_P(Jt808BrokenFrameTest, IsRefusedWithItsReason)
{
    // Unlike the good frames, these bytes go to the decoder as they are.
    const Jt808Read<Jt808Frame> decoded = DecodeJt808Frame(GetParam().escaped);
    EXPECT_FALSE(decoded.ok());
    // contains() allows other wording around the words but still pins the reason. For example,
    // 'body of 4 bytes, 5 announced' also proves the two counts the decoder compared.
    EXPECT_TRUE(decoded.error.contains(QLatin1StringView(GetParam().error))) << decoded.error.toStdString();
}

// The cases cover empty input, the check code, a header cut at two points, two escape faults, a
// stray flag inside, a body longer or shorter than the header says, a package index of 0 or past
// the count, and input longer than Jt808::MaxEscapedFrame.
INSTANTIATE_TEST_SUITE_P(
    Cases, Jt808BrokenFrameTest,
    testing::Values(BrokenFrameCase{"Empty", QByteArray(), "empty"},
                    BrokenFrameCase{"BadCheckCode", hex("00020000013912345678001528"), "check code"},
                    BrokenFrameCase{"HeaderCutInThePhone", hex("02000000013912341c"), "phone number cut short"},
                    BrokenFrameCase{"Header2019CutBeforeTheVersion", hex("0002400042"), "protocol version cut short"},
                    // The check code 7d left unescaped.
                    BrokenFrameCase{"EscapeAtTheEnd", hex("0001000501391234567801ca7d027d018001007d"), "escape"},
                    BrokenFrameCase{"EscapeBeforeAnotherByte", hex("0001000501391234567801ca7d027d038001007d01"), "escape"},
                    BrokenFrameCase{"FlagInside", hex("00020000013912345678007e1527"), "flag"},
                    BrokenFrameCase{"BodyShorterThanAnnounced", hex("00010005013912345678001600018001a2"), "body of 4 bytes, 5 announced"},
                    BrokenFrameCase{"BodyLongerThanAnnounced", hex("0001000501391234567800170001800100ff5c"), "body of 6 bytes, 5 announced"},
                    BrokenFrameCase{"PackageIndexZero", hex("080120040139123456780018000300000102030402"), "package 0 of 3"},
                    BrokenFrameCase{"PackageIndexPastTheCount", hex("080120040139123456780019000200030102030401"), "package 3 of 2"},
                    BrokenFrameCase{"LongerThanAnyFrame", QByteArray(Jt808::MaxEscapedFrame + 1, '\x30'), "too long"}),
    caseName<BrokenFrameCase>);

// The largest input by escaping: every body byte is a flag and so becomes a two-byte escape. The
// decoder must still accept the run, and the encoder must escape each of those bytes again.
TEST(Jt808Frame, LargestBodyWithEveryByteEscaped)
{
    // The header with message id 0900, then Jt808::MaxBodyLength copies of 7d02, then the check
    // code. Each 7d02 unescapes to one Jt808::Flag byte, as the next check expects.
    const QByteArray escaped = hex("090003ff0139123456780014") + hex("7d02").repeated(Jt808::MaxBodyLength) + hex("af");
    const Jt808Read<Jt808Frame> decoded = DecodeJt808Frame(escaped);
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    EXPECT_EQ(decoded.value.header.messageId, 0x0900);
    EXPECT_EQ(decoded.value.body, QByteArray(Jt808::MaxBodyLength, Jt808::Flag));
    EXPECT_EQ(EncodeJt808Frame(decoded.value.header, decoded.value.body), hex("7e") + escaped + hex("7e"));
}

// Sets only id, edition, phone and serial. Every other header field keeps the default Jt808Header
// gives it.
Jt808Header frameHeader(quint16 messageId, Jt808Edition edition, const QString& phone, quint16 serial)
{
    Jt808Header header;
    header.messageId = messageId;
    header.edition = edition;
    header.phone = phone;
    header.serial = serial;
    return header;
}

struct EncodeCase {
    const char* name;
    Jt808Header header;
    const char* body;
    const char* frame;
};

class Jt808EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(Jt808EncodeTest, WritesTheEscapedFrame)
{
    const EncodeCase& encode = GetParam();
    // Compares whole frames, flags included, so phone padding and escaping in the header as well
    // as in the body are checked.
    EXPECT_EQ(EncodeJt808Frame(encode.header, hex(encode.body)).toHex(), QByteArray(encode.frame));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Jt808EncodeTest,
    testing::Values(
        // The phone padded to 12 digits, the 7e in the body escaped.
        EncodeCase{"PlatformResponse2013", frameHeader(0x8001, V2013, u"13912345678"_qs, 0x0001), "007e020000",
                   "7e800100050139123456780001007d02020000c97e"},
        // The phone padded to 20 digits, the 7d in the serial escaped.
        EncodeCase{"RegistrationResponse2019", frameHeader(0x8100, V2019, u"13912345678"_qs, 0x7d00), "0009004155544830303031",
                   "7e8100400b01000000000139123456787d01000009004155544830303031867e"}),
    caseName<EncodeCase>);

TEST(Jt808Frame, EncodeCutsTheBodyToTheLargest)
{
    // The 1100-byte body is cut, not refused. The check below holds only while 1100 exceeds
    // Jt808::MaxBodyLength.
    const QByteArray frame = EncodeJt808Frame(frameHeader(0x0900, V2013, u"13912345678"_qs, 1), QByteArray(1100, '\x01'));
    // Drops the first and last byte, the flags, since DecodeJt808Frame takes only what lies
    // between them.
    const Jt808Read<Jt808Frame> decoded = DecodeJt808Frame(QByteArrayView(frame).sliced(1, frame.size() - 2));
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    // Every byte is 01, which needs no escape, so the decoded body shows the exact length the
    // encoder kept.
    EXPECT_EQ(decoded.value.body, QByteArray(Jt808::MaxBodyLength, '\x01'));
}

TEST(Jt808PhoneKey, DropsLeadingZeros)
{
    // The 12-digit 2013 form and the 20-digit 2019 form of one number give the same key once their
    // leading zeros are dropped.
    EXPECT_EQ(Jt808PhoneKey(u"013912345678"), u"13912345678"_qs);
    EXPECT_EQ(Jt808PhoneKey(u"00000000013912345678"), u"13912345678"_qs);
    // Only leading zeros go. The inner and trailing 0 stay.
    EXPECT_EQ(Jt808PhoneKey(u"139012345670"), u"139012345670"_qs);
    // A phone of all zeros gives an empty QString and not "0".
    EXPECT_EQ(Jt808PhoneKey(u"000000000000"), QString());
}

// The stream ------------------------------------------------------------------------------------

// A heartbeat, and a terminal response with escapes in its body and check code.
constexpr const char* Heartbeat = "00020000013912345678001527";
constexpr const char* Escaped = "0001000501391234567801ca7d027d018001007d01";

// 'x' bytes are neither a flag nor an escape, so a filler run ends only at the flags around it.
QByteArray filler(qsizetype size)
{
    return QByteArray(size, 'x');
}

struct StreamCase {
    const char* name;
    QByteArray stream;
    // The runs between flags, still escaped, in the order onFrame receives them.
    QList<QByteArray> runs;
    // The total bytes reported through onDropped.
    qsizetype dropped;
    // The bytes left in the framer, waiting for a closing flag, after the last chunk.
    qsizetype buffered;
};

class Jt808FramingTest : public testing::TestWithParam<StreamCase> {};

// Whole and in every size of pieces down to single bytes: where a chunk ends changes nothing.
TEST_P(Jt808FramingTest, CutsTheRunsWhereverTheChunksEnd)
{
    const StreamCase& stream = GetParam();
    // Chunk sizes 1, 2, 5 and the whole stream, so a flag or an escape pair can fall on either
    // side of a chunk boundary.
    for (const qsizetype chunk : {qsizetype(1), qsizetype(2), qsizetype(5), stream.stream.size()}) {
        // Names the chunk size in any failure message.
        SCOPED_TRACE(chunk);
        QList<QByteArray> runs;
        qsizetype dropped = 0;
        // A new framer for each chunk size, since bytes buffered in one pass would otherwise carry
        // into the next.
        Jt808Framing framing;
        framing.onFrame = [&](QByteArrayView escaped) { runs.append(escaped.toByteArray()); };
        framing.onDropped = [&](qsizetype count) { dropped += count; };
        for (qsizetype from = 0; from < stream.stream.size(); from += chunk) {
            // The last chunk is cut to what remains. For example, a 12-byte stream in chunks of 5
            // arrives as 5, 5 and 2 bytes.
            framing.append(QByteArrayView(stream.stream).sliced(from, qMin(chunk, stream.stream.size() - from)));
        }
        EXPECT_EQ(runs, stream.runs);
        EXPECT_EQ(dropped, stream.dropped);
        EXPECT_EQ(framing.bufferedSize(), stream.buffered);
    }
}

// Bytes before the first flag are dropped and counted: 4 in GarbageBeforeTheFirstFlag. Bytes
// between two flags form a run of their own and are passed on. A run longer than
// Jt808::MaxEscapedFrame is dropped whole, while one of exactly that length still passes. Two
// adjacent flags give no empty run, and a run with no closing flag stays buffered.
INSTANTIATE_TEST_SUITE_P(
    Cases, Jt808FramingTest,
    testing::Values(
        StreamCase{"TwoFramesWithTheirOwnFlags", hex("7e") + hex(Heartbeat) + hex("7e7e") + hex(Escaped) + hex("7e"),
                   {hex(Heartbeat), hex(Escaped)}, 0, 0},
        StreamCase{"FramesSharingAFlag", hex("7e") + hex(Heartbeat) + hex("7e") + hex(Escaped) + hex("7e"),
                   {hex(Heartbeat), hex(Escaped)}, 0, 0},
        StreamCase{"GarbageBeforeTheFirstFlag", hex("0d0a4f4b7e") + hex(Heartbeat) + hex("7e"), {hex(Heartbeat)}, 4, 0},
        StreamCase{"GarbageBetweenFrames", hex("7e") + hex(Heartbeat) + hex("7e31327e") + hex(Escaped) + hex("7e"),
                   {hex(Heartbeat), hex("3132"), hex(Escaped)}, 0, 0},
        StreamCase{"RunLongerThanAnyFrame", hex("7e") + filler(Jt808::MaxEscapedFrame + 1) + hex("7e") + hex(Heartbeat) + hex("7e"),
                   {hex(Heartbeat)}, Jt808::MaxEscapedFrame + 1, 0},
        StreamCase{"RunAsLongAsTheLongestFrame", hex("7e") + filler(Jt808::MaxEscapedFrame) + hex("7e"),
                   {filler(Jt808::MaxEscapedFrame)}, 0, 0},
        StreamCase{"UnfinishedFrameWaits", hex("7e") + hex(Heartbeat) + hex("7e") + hex(Escaped), {hex(Heartbeat)}, 0,
                   hex(Escaped).size()}),
    caseName<StreamCase>);

TEST(Jt808Framing, GarbageBetweenFramesFailsToDecode)
{
    QList<bool> decoded;
    Jt808Framing framing;
    framing.onFrame = [&](QByteArrayView escaped) { decoded.append(DecodeJt808Frame(escaped).ok()); };
    framing.append(hex("7e") + hex(Heartbeat) + hex("7e31327e") + hex(Escaped) + hex("7e"));
    // The run between the two frames reaches onFrame like a frame and fails to decode, while the
    // frames on either side still decode.
    EXPECT_EQ(decoded, (QList<bool>{true, false, true}));
}

// Locations ---------------------------------------------------------------------------------------

struct LocationCase {
    const char* name;
    // The body as a terminal sends it, unescaped.
    QByteArray body;
    Jt808Location expected;
    // What the writer makes of the location read: the body less the items skipped.
    QByteArray written;
};

class Jt808LocationTest : public testing::TestWithParam<LocationCase> {};

TEST_P(Jt808LocationTest, ReadsEveryField)
{
    // Reading is checked against the expected struct, and WriterGivesTheBodyBack goes the other
    // way from that struct. Together they cover both directions, even where written differs from
    // body.
    expectSameLocation(valueOf(ReadJt808Location(GetParam().body)), GetParam().expected);
}

TEST_P(Jt808LocationTest, WriterGivesTheBodyBack)
{
    EXPECT_EQ(Jt808LocationBody(GetParam().expected).toHex(), GetParam().written.toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Jt808LocationTest,
    testing::Values(LocationCase{"SouthAndWestAreNegative", hex(SouthWestBody), southWest(), hex(SouthWestBody)},
                    LocationCase{"EveryListedItem", hex(EveryItemBody), everyItem(), hex(EveryItemBody)},
                    LocationCase{"FarthestCornerAndLastMinuteOfTheCentury",
                                 hex("00000000" "00000000" "055d4a80" "0aba9500" "0000" "0000" "0167" "991231235959"),
                                 [] {
                                     Jt808Location location;
                                     // The largest values accepted. The LocationLatitudeOutOfRange
                                     // and LocationLongitudeOutOfRange cases below raise these
                                     // same field bytes by one and are refused.
                                     location.latitude = 90;
                                     location.longitude = 180;
                                     location.direction = 359;
                                     // The time field begins with 99 and must read as 2099, so the
                                     // two-digit year is taken in the 2000s.
                                     location.time = beijing(2099, 12, 31, 23, 59, 59);
                                     return location;
                                 }(),
                                 hex("00000000" "00000000" "055d4a80" "0aba9500" "0000" "0000" "0167" "991231235959")},
                    LocationCase{"UnknownItemSkippedByItsLength", hex(SouthWestBody) + hex("e103aabbcc300111"),
                                 [] {
                                     // Reading goes on past the unknown item to the item after it,
                                     // which sets signalStrength. The unknown item is not kept, so
                                     // the written body ends with that last item alone.
                                     Jt808Location location = southWest();
                                     location.signalStrength = 0x11;
                                     return location;
                                 }(),
                                 hex(SouthWestBody) + hex("300111")},
                    LocationCase{"KnownItemsOfAnotherLengthSkipped", hex(SouthWestBody) + hex("0102123430020001310107"),
                                 [] {
                                     // Known items of an unexpected length do not fail the read.
                                     // They are passed over, so only the satellites item lands in
                                     // the location and in the written body.
                                     Jt808Location location = southWest();
                                     location.satellites = 7;
                                     return location;
                                 }(),
                                 hex(SouthWestBody) + hex("310107")}),
    caseName<LocationCase>);

TEST(Jt808LocationAnswer, ReadsTheSerialAndTheLocation)
{
    // An answer is the serial of the query it answers, followed by a plain location body. The
    // first two bytes become answer.serial.
    const QByteArray body = hex("1234") + hex(SouthWestBody);
    const Jt808LocationAnswer answer = valueOf(ReadJt808LocationAnswer(body));
    EXPECT_EQ(answer.serial, 0x1234);
    expectSameLocation(answer.location, southWest());
    EXPECT_EQ(Jt808LocationAnswerBody(answer).toHex(), body.toHex());
}

TEST(Jt808LocationBatch, ReadsTwoBlindAreaItems)
{
    // The batch header gives the item count and the batch type, and each location is preceded by
    // its own length. This lets items of 28 and 64 bytes follow one another, and the writer must
    // give the same bytes back.
    const QByteArray body = hex("000201001c") + hex(SouthWestBody) + hex("0040") + hex(EveryItemBody);
    const Jt808LocationBatch batch = valueOf(ReadJt808LocationBatch(body));
    EXPECT_EQ(batch.type, Jt808LocationBatch::BlindArea);
    ASSERT_EQ(batch.locations.size(), 2);
    expectSameLocation(batch.locations[0], southWest());
    expectSameLocation(batch.locations[1], everyItem());
    EXPECT_EQ(Jt808LocationBatchBody(batch).toHex(), body.toHex());
}

// Terminal bodies ---------------------------------------------------------------------------------

struct RegistrationCase {
    const char* name;
    Jt808Edition edition;
    QByteArray body;
    QString maker;
    QString model;
    QString terminalId;
    quint8 plateColour;
    // 2011's narrower model is read but written 2013's way.
    QByteArray written;
};

class Jt808RegistrationTest : public testing::TestWithParam<RegistrationCase> {};

TEST_P(Jt808RegistrationTest, ReadsTheFieldsAndTheGbkPlate)
{
    const RegistrationCase& registration = GetParam();
    // The edition picks the field widths. Model8Bytes2011 is read with V2013, so the V2013 reader
    // also takes the narrower 2011 layout.
    const Jt808Registration read = valueOf(ReadJt808Registration(registration.body, registration.edition));
    // Province and city are the same in every case, so they are checked here instead of being
    // carried in the case.
    EXPECT_EQ(read.province, 0x002c);
    EXPECT_EQ(read.city, 0x0300);
    EXPECT_EQ(read.maker, registration.maker);
    EXPECT_EQ(read.model, registration.model);
    EXPECT_EQ(read.terminalId, registration.terminalId);
    EXPECT_EQ(read.plateColour, registration.plateColour);
    // The plate is GBK in every body and must come out as this decoded QString.
    EXPECT_EQ(read.plate, u"粤B12345"_qs);
    EXPECT_EQ(Jt808RegistrationBody(read, registration.edition).toHex(), registration.written.toHex());
}

// Province 44, city 0300, maker 70111, terminal id A1B2C3D, blue plate 粤B12345 in GBK.
constexpr const char* Registration2011 = "002c0300" "3730313131" "5458313030000000" "41314232433344" "01" "d4c1423132333435";
constexpr const char* Registration2013 = "002c0300" "3730313131" "4a543830382d4d4f44454c000000000000000000" "41314232433344" "01"
                                         "d4c1423132333435";
// Green plate; maker, model and terminal id 2019's widths.
constexpr const char* Registration2019 = "002c0300" "3132333435363738393031"
                                         "4f5256412d54323031390000000000000000000000000000000000000000"
                                         "5445524d494e414c30303030303030303031000000000000000000000000"
                                         "02" "d4c1423132333435";

INSTANTIATE_TEST_SUITE_P(
    Cases, Jt808RegistrationTest,
    testing::Values(
        RegistrationCase{"Model8Bytes2011", V2013, hex(Registration2011), u"70111"_qs, u"TX100"_qs, u"A1B2C3D"_qs, 1,
                         hex("002c0300" "3730313131" "5458313030000000000000000000000000000000" "41314232433344" "01" "d4c1423132333435")},
        RegistrationCase{"Model20Bytes2013", V2013, hex(Registration2013), u"70111"_qs, u"JT808-MODEL"_qs, u"A1B2C3D"_qs, 1,
                         hex(Registration2013)},
        RegistrationCase{"Wider2019", V2019, hex(Registration2019), u"12345678901"_qs, u"ORVA-T2019"_qs, u"TERMINAL0000000001"_qs, 2,
                         hex(Registration2019)}),
    caseName<RegistrationCase>);

struct AuthenticationCase {
    const char* name;
    Jt808Edition edition;
    QByteArray body;
    QString imei;
    QString softwareVersion;
};

class Jt808AuthenticationTest : public testing::TestWithParam<AuthenticationCase> {};

TEST_P(Jt808AuthenticationTest, ReadsAndWritesTheBody)
{
    const AuthenticationCase& authentication = GetParam();
    const Jt808Authentication read = valueOf(ReadJt808Authentication(authentication.body, authentication.edition));
    // Every case carries the code AUTH0001. In the 2019 layout a length comes before it, then the
    // IMEI and the software version.
    EXPECT_EQ(read.code, u"AUTH0001"_qs);
    EXPECT_EQ(read.imei, authentication.imei);
    EXPECT_EQ(read.softwareVersion, authentication.softwareVersion);
    // Reading and writing must round-trip to the very body. The 2013 case has no IMEI or version,
    // and those come back empty.
    EXPECT_EQ(Jt808AuthenticationBody(read, authentication.edition).toHex(), authentication.body.toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Jt808AuthenticationTest,
    testing::Values(AuthenticationCase{"CodeAlone2013", V2013, hex("4155544830303031"), QString(), QString()},
                    AuthenticationCase{"LengthImeiAndVersion2019", V2019,
                                       hex("08" "4155544830303031" "383630303030303030303030303031"
                                           "56312e322e330000000000000000000000000000"),
                                       u"860000000000001"_qs, u"V1.2.3"_qs}),
    caseName<AuthenticationCase>);

// Platform bodies ---------------------------------------------------------------------------------

struct PlatformBodyCase {
    const char* name;
    // Builds the body from a struct with the writer under test.
    std::function<QByteArray()> write;
    // Reads the body and writes what it read.
    std::function<QByteArray(QByteArrayView)> reread;
    // The expected bytes, in lowercase hex as toHex writes them.
    const char* body;
};

class Jt808PlatformBodyTest : public testing::TestWithParam<PlatformBodyCase> {};

TEST_P(Jt808PlatformBodyTest, WriterGivesTheBytes)
{
    EXPECT_EQ(GetParam().write().toHex(), QByteArray(GetParam().body));
}

TEST_P(Jt808PlatformBodyTest, ReaderKeepsEveryField)
{
    // Reading and writing back must lose no byte. This does not show which field each byte went
    // to, which ReadersNameTheFields checks.
    EXPECT_EQ(GetParam().reread(hex(GetParam().body)).toHex(), QByteArray(GetParam().body));
}

QByteArray rereadResponse(QByteArrayView body)
{
    return Jt808GeneralResponseBody(valueOf(ReadJt808GeneralResponse(body)));
}

QByteArray rereadRegistrationResponse(QByteArrayView body)
{
    return Jt808RegistrationResponseBody(valueOf(ReadJt808RegistrationResponse(body)));
}

// The edition is a template argument so that each case can name a plain function in place of a
// lambda.
template <Jt808Edition Edition>
QByteArray rereadText(QByteArrayView body)
{
    return Jt808TextBody(valueOf(ReadJt808Text(body, Edition)), Edition);
}

template <Jt808Edition Edition>
QByteArray rereadDoor(QByteArrayView body)
{
    return Jt808DoorControlBody(valueOf(ReadJt808DoorControl(body, Edition)), Edition);
}

// Emergency, display and read aloud.
constexpr quint8 UrgentFlags = 0x0d;
constexpr quint8 DisplayFlag = 0x04;

INSTANTIATE_TEST_SUITE_P(
    Cases, Jt808PlatformBodyTest,
    testing::Values(
        PlatformBodyCase{"PlatformResponse", [] { return Jt808GeneralResponseBody({0x0007, Jt808Id::Location, Jt808Result::Success}); },
                         rereadResponse, "0007020000"},
        PlatformBodyCase{"TerminalResponse",
                         [] { return Jt808GeneralResponseBody({0x0102, Jt808Id::SetParameters, Jt808Result::Unsupported}); },
                         rereadResponse, "0102810303"},
        PlatformBodyCase{"RegistrationAccepted",
                         [] { return Jt808RegistrationResponseBody({0x0009, Jt808Registered::Success, u"AUTH0001"_qs}); },
                         rereadRegistrationResponse, "0009004155544830303031"},
        // A refusal carries no code, whatever the code field holds.
        PlatformBodyCase{"RegistrationRefused",
                         [] { return Jt808RegistrationResponseBody({0x0009, Jt808Registered::NoSuchVehicle, u"AUTH0001"_qs}); },
                         rereadRegistrationResponse, "000902"},
        PlatformBodyCase{"Parameters",
                         [] {
                             // Each parameter keeps its own id and length in the body, so values
                             // of any width can be read, as the one-byte value in
                             // ReadersNameTheFields shows.
                             return Jt808ParametersBody({Jt808DwordParameter(Jt808Parameter::DefaultInterval, 30),
                                                         Jt808DwordParameter(Jt808Parameter::MaximumSpeed, 100),
                                                         Jt808DwordParameter(Jt808Parameter::OverspeedDuration, 10)});
                         },
                         [](QByteArrayView body) { return Jt808ParametersBody(valueOf(ReadJt808Parameters(body))); },
                         "03" "00000029040000001e" "000000550400000064" "00000056040000000a"},
        PlatformBodyCase{"Tracking", [] { return Jt808TrackingBody({10, 3600}); },
                         [](QByteArrayView body) { return Jt808TrackingBody(valueOf(ReadJt808Tracking(body))); }, "000a00000e10"},
        PlatformBodyCase{"AlarmConfirmation", [] { return Jt808AlarmConfirmationBody({0x0010, Jt808Alarm::Emergency}); },
                         [](QByteArrayView body) { return Jt808AlarmConfirmationBody(valueOf(ReadJt808AlarmConfirmation(body))); },
                         "001000000001"},
        PlatformBodyCase{"Text2013", [] { return Jt808TextBody({UrgentFlags, u"限速60"_qs}, V2013); }, rereadText<V2013>,
                         "0d" "cfdecbd93630"},
        // Bits 0-1 say emergency (10), then text type 1.
        PlatformBodyCase{"EmergencyText2019", [] { return Jt808TextBody({UrgentFlags, u"限速60"_qs}, V2019); }, rereadText<V2019>,
                         "0e01" "cfdecbd93630"},
        // Bits 0-1 say service (01).
        PlatformBodyCase{"ServiceText2019", [] { return Jt808TextBody({DisplayFlag, u"限速60"_qs}, V2019); }, rereadText<V2019>,
                         "0501" "cfdecbd93630"},
        PlatformBodyCase{"LockDoor2013", [] { return Jt808DoorControlBody({true}, V2013); }, rereadDoor<V2013>, "01"},
        PlatformBodyCase{"UnlockDoor2013", [] { return Jt808DoorControlBody({false}, V2013); }, rereadDoor<V2013>, "00"},
        PlatformBodyCase{"LockDoor2019", [] { return Jt808DoorControlBody({true}, V2019); }, rereadDoor<V2019>, "00010001" "00"},
        PlatformBodyCase{"OpenDoor2019", [] { return Jt808DoorControlBody({false}, V2019); }, rereadDoor<V2019>, "00010001" "01"}),
    caseName<PlatformBodyCase>);

// What the round trips above cannot tell: which field a byte lands in.
TEST(Jt808PlatformBodies, ReadersNameTheFields)
{
    // Names the fields one by one, since a round trip would also pass with two fields swapped.
    const Jt808GeneralResponse response = valueOf(ReadJt808GeneralResponse(hex("0102810303")));
    EXPECT_EQ(response.serial, 0x0102);
    EXPECT_EQ(response.messageId, Jt808Id::SetParameters);
    EXPECT_EQ(response.result, Jt808Result::Unsupported);

    const Jt808RegistrationResponse registered = valueOf(ReadJt808RegistrationResponse(hex("0009004155544830303031")));
    EXPECT_EQ(registered.serial, 0x0009);
    EXPECT_EQ(registered.result, Jt808Registered::Success);
    EXPECT_EQ(registered.authenticationCode, u"AUTH0001"_qs);

    // The second value is one byte, so each value keeps the length the body gives it and is not
    // widened to four bytes.
    const QList<Jt808ParameterValue> parameters = valueOf(ReadJt808Parameters(hex("020000002904" "0000001e" "0000005501" "64")));
    ASSERT_EQ(parameters.size(), 2);
    EXPECT_EQ(parameters[0].id, Jt808Parameter::DefaultInterval);
    EXPECT_EQ(parameters[0].value.toHex(), "0000001e");
    EXPECT_EQ(parameters[1].id, Jt808Parameter::MaximumSpeed);
    EXPECT_EQ(parameters[1].value.toHex(), "64");

    const Jt808Tracking tracking = valueOf(ReadJt808Tracking(hex("000a00000e10")));
    EXPECT_EQ(tracking.interval, 10);
    // Compared as unsigned, matching the field's type.
    EXPECT_EQ(tracking.validity, 3600u);

    const Jt808AlarmConfirmation confirmation = valueOf(ReadJt808AlarmConfirmation(hex("001000000001")));
    EXPECT_EQ(confirmation.alarmSerial, 0x0010);
    EXPECT_EQ(confirmation.alarmTypes, Jt808Alarm::Emergency);

    // A text type byte other than the 01 the writer emits still reads to the same flags.
    const Jt808Text emergency = valueOf(ReadJt808Text(hex("0e02cfdecbd93630"), V2019));
    EXPECT_EQ(emergency.flags, UrgentFlags);
    EXPECT_EQ(emergency.text, u"限速60"_qs);
    // With type 01, the priority bits 01 read back to the display flag alone.
    EXPECT_EQ(valueOf(ReadJt808Text(hex("0501cfdecbd93630"), V2019)).flags, DisplayFlag);

    EXPECT_TRUE(valueOf(ReadJt808DoorControl(hex("01"), V2013)).lock);
    EXPECT_FALSE(valueOf(ReadJt808DoorControl(hex("00"), V2013)).lock);
    // In 2019 a last byte of 00 means lock and 01 means unlock, the reverse of 2013's single byte,
    // where 01 locks.
    EXPECT_TRUE(valueOf(ReadJt808DoorControl(hex("0001000100"), V2019)).lock);
    EXPECT_FALSE(valueOf(ReadJt808DoorControl(hex("0001000101"), V2019)).lock);
}

// Bodies that do not read -------------------------------------------------------------------------

struct BrokenBodyCase {
    const char* name;
    // Runs one reader on the body and returns only its error text.
    std::function<QString(QByteArrayView)> read;
    QByteArray body;
    // Words of the error.
    const char* error;
};

class Jt808BrokenBodyTest : public testing::TestWithParam<BrokenBodyCase> {};

TEST_P(Jt808BrokenBodyTest, IsRefusedWithItsReason)
{
    const QString error = GetParam().read(GetParam().body);
    // On failure, prints the error the reader gave instead.
    EXPECT_TRUE(error.contains(QLatin1StringView(GetParam().error))) << "error: " << error.toStdString();
}

QString locationError(QByteArrayView body)
{
    return ReadJt808Location(body).error;
}

QString batchError(QByteArrayView body)
{
    return ReadJt808LocationBatch(body).error;
}

// Each case cuts or corrupts one part: the basic fields, an item's length or data, latitude and
// longitude just past their range, a time that is not BCD or not a date, batches that are cut,
// unreadable, of another type or with bytes left over, and other readers' bodies cut at a named
// field. Batch errors name the item, counted from 1, and the raw value, as in 'location 1:
// latitude 90000001'.
INSTANTIATE_TEST_SUITE_P(
    Cases, Jt808BrokenBodyTest,
    testing::Values(
        BrokenBodyCase{"LocationCutInTheBasicFields", locationError, hex(SouthWestBody).first(20), "cut short"},
        BrokenBodyCase{"LocationItemPastTheBody", locationError, hex(SouthWestBody) + hex("01040000"), "additional item cut short"},
        BrokenBodyCase{"LocationItemWithoutLength", locationError, hex(SouthWestBody) + hex("30"), "additional item length cut short"},
        BrokenBodyCase{"LocationLatitudeOutOfRange", locationError,
                       hex("000000010000000f" "055d4a81" "090345540034025d010e240229235958"), "out of range"},
        BrokenBodyCase{"LocationLongitudeOutOfRange", locationError,
                       hex("000000010000000f01f96c80" "0aba9501" "0034025d010e240229235958"), "out of range"},
        BrokenBodyCase{"LocationTimeNotBcd", locationError,
                       hex("000000010000000f01f96c80090345540034025d010e" "24022923595a"), "time"},
        BrokenBodyCase{"LocationTimeNotADate", locationError,
                       hex("000000010000000f01f96c80090345540034025d010e" "241301000000"), "time"},
        BrokenBodyCase{"LocationAnswerCut", [](QByteArrayView body) { return ReadJt808LocationAnswer(body).error; }, hex("1234000000"),
                       "cut short"},
        BrokenBodyCase{"BatchItemCut", batchError,
                       hex("000201001c") + hex(SouthWestBody) + hex("0040") + hex(EveryItemBody).first(30), "location cut short"},
        BrokenBodyCase{"BatchItemUnreadable", batchError,
                       hex("000101001c" "000000010000000f" "055d4a81" "090345540034025d010e240229235958"),
                       "location 1: latitude 90000001"},
        BrokenBodyCase{"BatchOfAnotherType", batchError, hex("000002"), "location type 2"},
        BrokenBodyCase{"BatchWithBytesAfterItsItems", batchError, hex("000101001c") + hex(SouthWestBody) + hex("00"), "1 bytes after"},
        BrokenBodyCase{"Registration2019Cut", [](QByteArrayView body) { return ReadJt808Registration(body, V2019).error; },
                       hex("002c03003132333435"), "maker cut short"},
        BrokenBodyCase{"Authentication2019CodeCut", [](QByteArrayView body) { return ReadJt808Authentication(body, V2019).error; },
                       hex("0841555448"), "authentication code cut short"},
        BrokenBodyCase{"GeneralResponseCut", [](QByteArrayView body) { return ReadJt808GeneralResponse(body).error; }, hex("00070200"),
                       "result cut short"},
        BrokenBodyCase{"ParameterValueCut", [](QByteArrayView body) { return ReadJt808Parameters(body).error; },
                       hex("010000002904000000"), "parameter value cut short"},
        BrokenBodyCase{"ParametersWithBytesAfter", [](QByteArrayView body) { return ReadJt808Parameters(body).error; },
                       hex("01000000290400000001ff"), "after"},
        BrokenBodyCase{"Text2019WithoutItsType", [](QByteArrayView body) { return ReadJt808Text(body, V2019).error; }, hex("0e"),
                       "text type cut short"},
        BrokenBodyCase{"DoorControl2019OfAnotherType", [](QByteArrayView body) { return ReadJt808DoorControl(body, V2019).error; },
                       hex("0001000200"), "control type 2"},
        BrokenBodyCase{"DoorControl2019WithoutItems", [](QByteArrayView body) { return ReadJt808DoorControl(body, V2019).error; },
                       hex("0000"), "no door"}),
    caseName<BrokenBodyCase>);

} // namespace
