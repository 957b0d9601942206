/*
 * Feeds LinkDecoder wire lines that are cut, joined and padded in different ways, and checks
 * through LinkRecorder's one-record-per-event list how the decoder finds line boundaries.
 * position() builds a main type 5 position report and gps() builds the record the recorder writes
 * for it, so most tests compare whole record lists. The cases cover splits inside the Base64 field
 * and inside the "##" and "\r\n" markers, bytes outside any line, the size limit for a line that
 * never ends, and chunks or exceptions that arrive from inside an event handler.
 */
#include "gbk.h"
#include "linkrecorder.h"
#include "manualclock.h"
#include "runlog.h"
#include "scriptedprompter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The recorded order differs from the wire order: here the time comes before the detail text,
// while in position() it comes after it.
QString gps(const QString& target, const QString& detail = u"行驶"_qs)
{
    return u"Gps|%1|1|23.1|113.2|10|45|2026-12-12 09:00:00|%2|正常"_qs.arg(target, detail);
}

QByteArray position(const QString& target, const QString& detail = u"行驶"_qs)
{
    return WireLine(5, 0, u"%1,1,23.1,113.2,10,45,%2,2026-12-12 09:00:00,正常"_qs.arg(target, detail));
}

class FramingTest : public testing::Test {
protected:
    // Hands the decoder one byte per call, so every marker, Base64 character and GBK byte pair is
    // split across calls at some point.
    void feedBytewise(const QByteArray& stream)
    {
        for (char byte : stream) {
            decoder.ProcessReceived(QByteArrayView(&byte, 1));
        }
    }

    LinkDecoder decoder;
    // Declared after decoder because members initialize in declaration order and the recorder's
    // constructor assigns the decoder's events.
    LinkRecorder recorder{decoder};
};

TEST_F(FramingTest, PartialLineWaitsForTheRestOfIt)
{
    const QByteArray line = position(u"A"_qs);
    // The first 7 bytes are "##,5,0,", so a cut at 17 falls 10 bytes into the Base64 field, and
    // nothing may be raised until the rest arrives.
    decoder.ProcessReceived(line.left(17));
    EXPECT_TRUE(recorder.lines.isEmpty());
    decoder.ProcessReceived(line.mid(17));
    EXPECT_EQ(recorder.lines, QStringList{gps(u"A"_qs)});
}

TEST_F(FramingTest, TwoLinesInOneChunkKeepTheirOrder)
{
    decoder.ProcessReceived(position(u"A"_qs) + position(u"B"_qs));
    EXPECT_EQ(recorder.lines, (QStringList{gps(u"A"_qs), gps(u"B"_qs)}));
}

TEST_F(FramingTest, LineEndsBeforeALineAreDropped)
{
    // Bare line ends before the first marker raise nothing, not even OtherData.
    decoder.ProcessReceived("\r\n\r\n" + position(u"A"_qs));
    EXPECT_EQ(recorder.lines, QStringList{gps(u"A"_qs)});
}

TEST_F(FramingTest, DataBeforeTheFirstStartMarkerIsDroppedSilently)
{
    // Text ahead of a marker in the same chunk is skipped without an event, unlike the marker-less
    // chunk in the next test.
    decoder.ProcessReceived("garbage\r\n" + position(u"A"_qs));
    EXPECT_EQ(recorder.lines, QStringList{gps(u"A"_qs)});
}

TEST_F(FramingTest, TextWithoutStartMarkerGoesToOtherData)
{
    // A chunk with no marker at all goes out whole as OtherData and leaves nothing buffered.
    decoder.ProcessReceived("hello server");
    EXPECT_EQ(recorder.lines, QStringList{u"OtherData|hello server"_qs});
    EXPECT_EQ(decoder.bufferedSize(), 0);
}

TEST_F(FramingTest, TextAfterTheLastLineWithoutStartMarkerIsDropped)
{
    // "tail" must not be glued onto the front of B's line when the next chunk arrives.
    decoder.ProcessReceived(position(u"A"_qs) + "tail");
    decoder.ProcessReceived(position(u"B"_qs));
    EXPECT_EQ(recorder.lines, (QStringList{gps(u"A"_qs), gps(u"B"_qs)}));
}

TEST_F(FramingTest, OneByteChunksGiveOneEventPerLine)
{
    QByteArray stream = "\r\n";
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        // The targets run from 13800000000 to 13800000019, and the five-character detail becomes
        // ten GBK bytes in every line.
        const QString target = QString::number(13800000000 + i);
        stream += position(target, u"超速行驶中"_qs);
        expected << gps(target, u"超速行驶中"_qs);
    }
    feedBytewise(stream);
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_EQ(decoder.bufferedSize(), 0);
}

TEST_F(FramingTest, GbkFieldsCutAcrossChunksDecodeWhole)
{
    // Uses the raw-field WireLine, so the payload, with its own trailing comma, is Base64 encoded
    // exactly as given; left(12) cuts 5 bytes into that field.
    const QByteArray line = WireLine(2, 1, QByteArray("T,6,").append(Gbk::encode(u"终端已应答"_qs)).toBase64());
    decoder.ProcessReceived(line.left(12));
    decoder.ProcessReceived(line.mid(12));
    EXPECT_EQ(recorder.lines, QStringList{u"SendResult|T|6|终端已应答"_qs});
    recorder.lines.clear();
    // Bytes of 128 and above in the line body itself never end a field.
    decoder.ProcessReceived(QByteArray("##,99,0,YQ==,\xb3\xac\xcb\xd9,\r\n"));
    // Main type 99 is unknown, so the whole line, line end included, comes out as OtherData, with
    // the high bytes shown as GBK text.
    EXPECT_EQ(recorder.lines, QStringList{u"OtherData|##,99,0,YQ==,超速,\r\n"_qs});
}

TEST_F(FramingTest, MarkersCutBetweenChunksAreKept)
{
    const QByteArray line = position(u"B"_qs);
    // The "##" marker is cut after its first "#" twice, and the line end is cut once between "\r"
    // and "\n". line.mid(1) is B's line without its first "#", so three whole lines must come out.
    decoder.ProcessReceived(position(u"A"_qs) + "#");
    decoder.ProcessReceived(line.mid(1));
    decoder.ProcessReceived("\r");
    decoder.ProcessReceived("\n#");
    decoder.ProcessReceived(line.mid(1));
    EXPECT_EQ(recorder.lines, (QStringList{gps(u"A"_qs), gps(u"B"_qs), gps(u"B"_qs)}));
}

TEST_F(FramingTest, UnframedWhenNotReadingByLine)
{
    // With ReadByLine off, no framing is done: even an incomplete line that starts with a marker
    // goes out at once as Latin-1 OtherData.
    decoder.ReadByLine = false;
    decoder.ProcessReceived(position(u"A"_qs).left(10));
    EXPECT_EQ(recorder.lines, QStringList{u"OtherData|"_qs + QString::fromLatin1(position(u"A"_qs).left(10))});
}

TEST_F(FramingTest, EndlessLineIsGivenUpAtTheLimit)
{
    ManualClock clock;
    ScriptedPrompter prompter;
    RunLog log(clock, prompter);
    // makeCurrent sends the decoder's log to this RunLog, so the discard message can be counted.
    log.makeCurrent();
    QStringList other;
    // Keeps only the first 8 characters of each OtherData text, which is enough to check that the
    // given-up text starts with the line's header.
    decoder.events.OnRecvOtherData = [&](const QString& data) { other << data.left(8); };

    const QByteArray piece(64 * 1024, 'x');
    decoder.ProcessReceived("##,5,0,");
    // Feeds 64 KiB pieces until the decoder gives up; after every piece the buffer must stay at or
    // under MaxBuffer.
    while (other.isEmpty()) {
        decoder.ProcessReceived(piece);
        ASSERT_LE(decoder.bufferedSize(), LinkDecoder::MaxBuffer);
    }
    EXPECT_EQ(other, QStringList{u"##,5,0,x"_qs});
    EXPECT_EQ(decoder.bufferedSize(), 0);
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].contains(u"已丢弃"_qs));

    // After a line is given up, the decoder must frame the next one normally.
    decoder.ProcessReceived(position(u"A"_qs));
    EXPECT_EQ(recorder.lines, QStringList{gps(u"A"_qs)});
}

TEST_F(FramingTest, ChunkArrivingFromWithinAHandlerWaitsItsTurn)
{
    bool fed = false;
    decoder.events.OnRecvGps = [&](const QString& target, TGpsData&) {
        recorder.lines << target;
        if (!fed) {
            fed = true;
            // A nested call from inside a handler: C must be decoded after B, which is still
            // waiting in the first chunk, not before it.
            decoder.ProcessReceived(position(u"C"_qs));
        }
    };
    decoder.ProcessReceived(position(u"A"_qs) + position(u"B"_qs));
    EXPECT_EQ(recorder.lines, (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
}

TEST_F(FramingTest, HandlerErrorLeavesLaterLinesForTheNextChunk)
{
    decoder.events.OnRecvGps = [&](const QString& target, TGpsData&) {
        recorder.lines << target;
        if (target == u"A") {
            // The exception leaves ProcessReceived; B stays buffered and the next call decodes it
            // ahead of C.
            throw std::runtime_error("handler failed");
        }
    };
    EXPECT_THROW(decoder.ProcessReceived(position(u"A"_qs) + position(u"B"_qs)), std::runtime_error);
    decoder.ProcessReceived(position(u"C"_qs));
    EXPECT_EQ(recorder.lines, (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
}

} // namespace
