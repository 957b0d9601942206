/*
 * Checks that Gbk::decode reads bytes exactly as Qt's own GBK decoder does. It compares the two on
 * named byte cases, on each lead byte from 0x80 to 0xFF paired with each trail from 0x30 to 0xFF,
 * and on decoding into a QString whose data a copy shares.
 */
#include "gbk.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// A fresh decoder on each call, so no half-read byte from an earlier input carries into this one.
QString converterDecode(const QByteArray& bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

struct DecodeCase {
    const char* name;
    QByteArray bytes;
};

// Lets gtest show a failing case by its name instead of dumping its bytes.
void PrintTo(const DecodeCase& test, std::ostream* out)
{
    *out << test.name;
}

class GbkDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(GbkDecodeTest, ReadsAsTheConverter)
{
    EXPECT_EQ(Gbk::decode(GetParam().bytes), converterDecode(GetParam().bytes));
}

// Each name also becomes the test's name, so names must be distinct. The control-character case
// gives its length, 6, so the embedded NUL is not cut off.
const DecodeCase Cases[] = {
    {"Ascii", "13800000001,1,23.12"},
    {"Chinese", "\xd5\xfd\xb3\xa3\xd0\xd0\xca\xbb"},
    {"Mixed", "ACC\xbf\xaa \xb6\xa8\xce\xbb,\xd4\xc1" "A12345"},
    {"ControlCharacters", QByteArray("a\0b\x01\x1f\x7f", 6)},
    {"LoneLeadAtTheEnd", "\xd5\xfd\xb3"},
    {"LeadWithoutTrail", "\xd5\x7f" "abc"},
    {"LeadBeforeAscii", "\xd5\x30" "abc"},
    {"EuroSign", "\x80" "5"},
    {"ByteFF", "a\xff" "b"},
    {"UserDefinedArea", "\xaa\xa1\xfe\xfe\xa1\x40"},
    {"Empty", ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, GbkDecodeTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<DecodeCase>& test) { return std::string(test.param.name); });

TEST(Gbk, EveryPairReadsAsTheConverter)
{
    // Each lead gets one text of 208 trails × 3 bytes = 624 bytes. The 'x' after each pair shows
    // whether a rejected pair swallows the byte after it.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        QByteArray text;
        for (int trail = 0x30; trail <= 0xFF; ++trail) {
            text += char(lead);
            text += char(trail);
            text += 'x';
        }
        // The lead goes into the message because one text covers all of that lead's trails.
        EXPECT_EQ(Gbk::decode(text), converterDecode(text)) << "lead " << lead;
    }
}

// Decoding into a text that a copy shares leaves the copy as it was.
TEST(Gbk, DecodingIntoATextLeavesItsCopiesAlone)
{
    for (const QByteArray& bytes : {QByteArray("13800000001"), QByteArray("\xd5\xfd\xb3\xa3"), QByteArray("\xd5\x7f")}) {
        QString into = u"超速行驶中，请注意"_qs;
        // The copy shares the text's data, so decode must detach before writing instead of writing
        // into the shared buffer.
        const QString copy = into;
        Gbk::decode(bytes, into);
        EXPECT_EQ(into, converterDecode(bytes));
        EXPECT_EQ(copy, u"超速行驶中，请注意"_qs);
    }
}

} // namespace
