/*
 * Checks LinkField::decimal against a reference rule written with std::from_chars, over fixed edge
 * cases and 200000 generated numbers, comparing bit patterns. LinkEnvelope is checked against the
 * comma rule: CommaFields cuts the body, Base64::decode opens field 3 and ParseIntegerOr reads the
 * two types. secondPart is checked for the text after the first comma.
 */
#include "base64.h"
#include "commafields.h"
#include "linkfields.h"
#include "textutil.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>

namespace {

// The full rule for a decimal field: a leading "+" dropped, then whatever from_chars reads to
// the end as a finite number, else 0.
double fullRuleDecimal(const QByteArray& text)
{
    const char* begin = text.constData();
    const char* end = begin + text.size();
    // Only one "+" is dropped, so "+-5" reads as -5 while "--5" reads as 0.
    begin += text.startsWith('+') ? 1 : 0;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole text must be consumed: "12a" and "0x10" read as 0, and "inf", "nan" and the
    // out-of-range "-1e400" also give 0.
    return error == std::errc() && stop == end && std::isfinite(value) ? value : 0;
}

void expectSameDecimal(const QByteArray& text)
{
    // Comparing bit patterns tells -0 from 0 and allows no rounding difference at all.
    EXPECT_EQ(std::bit_cast<quint64>(LinkField::decimal(text)), std::bit_cast<quint64>(fullRuleDecimal(text)))
        << text.constData() << " reads " << LinkField::decimal(text) << ", not " << fullRuleDecimal(text);
}

TEST(LinkField, DecimalReadsAsTheFullRule)
{
    for (const char* text : {"23.120000", "113.270000", "60.5", "90", "0", "-0", "+5", "5.", ".5", "-.5", "+-5", "--5",
                             "5.5.5", "12a", " 5", "5 ", "0x10", "1e3", "1E-2", "-1e400", "inf", "nan", "", ".", "-", "+",
                             "999999999999999", "9999999999999999", "0.000000000000001", "123456789.123456",
                             "00000000000000012.5", "9007199254740993", "0.1", "0.3", "2.675"}) {
        expectSameDecimal(text);
    }
}

// Numbers as the server and the terminals write them, with up to fifteen significant digits.
TEST(LinkField, DecimalOfEveryPrecisionReadsAsTheFullRule)
{
    quint64 state = 20261212;
    for (int i = 0; i < 200000; ++i) {
        // A 64-bit linear congruential step from a fixed seed, so every run checks the same
        // numbers.
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The top 53 bits give a fraction in [0, 1), which is scaled by 10 to a power from 0 to 8
        // and then shifted down by 500.
        const double value = double(state >> 11) / double(quint64(1) << 53) * std::pow(10.0, int(state % 9)) - 500;
        // The top four bits taken modulo 10 pick 0 to 9 decimals for the 'f' text.
        expectSameDecimal(QByteArray::number(value, 'f', int(state >> 60) % 10));
    }
}

struct EnvelopeCase {
    const char* name;
    QByteArray body;
};

void PrintTo(const EnvelopeCase& test, std::ostream* out)
{
    *out << test.name;
}

class LinkEnvelopeTest : public testing::TestWithParam<EnvelopeCase> {};

// The envelope as the comma rule cuts it: main type, sub type, and field 3 decoded.
TEST_P(LinkEnvelopeTest, OpensAsTheCommaRule)
{
    const QByteArray& body = GetParam().body;
    // The bodies start with a comma, so field 0 is empty and the types sit at 1 and 2. Without the
    // leading comma every field shifts, and the envelope must agree with that shifted reading too.
    const CommaFields line(body);
    QByteArray payload;
    const bool valid = Base64::decode(line[3], payload);

    const LinkEnvelope envelope(body);
    EXPECT_EQ(envelope.isValid(), valid);
    EXPECT_EQ(envelope.kind(), (LinkKind{ParseIntegerOr(line[1], -1), ParseIntegerOr(line[2], -1)}));
    if (valid) {
        // The payload is compared only for valid envelopes.
        EXPECT_EQ(envelope.payload(), payload);
    }
}

const EnvelopeCase EnvelopeCases[] = {
    {"Plain", ",5,0,MTM4MDAwMDAwMDEsMSwyMy4xMg==,"},
    {"EmptyPayload", ",0,5,,"},
    {"BlankAfterThePayload", ",5,0,YWJj ,"},
    {"BlankBeforeThePayload", ",5,0, YWJj,"},
    {"QuotedPayload", ",5,0,\"YWJj\","},
    {"QuotedTypes", ",\"5\",\"0\",YWJj,"},
    {"NegativeMainType", ",-3,0,YWJj,"},
    {"MainTypeOfTenDigits", ",1234567890,0,YWJj,"},
    {"MainTypeNotANumber", ",x,0,YWJj,"},
    {"NoFinalComma", ",5,0,YWJj"},
    {"MoreFields", ",5,0,YWJj,,extra,"},
    {"CommaInsideThePayloadField", ",5,0,YW,Jj,"},
    {"NulInThePayload", QByteArray(",5,0,YW\0Jj,", 11)},
    {"ControlCharacterInThePayload", ",5,0,YW\x01Jj,"},
    {"BytesAbove127", ",5,0,YWJj\xb3\xac,"},
    {"NotBase64", ",5,0,YW*j,"},
    {"PaddingInTheMiddle", ",5,0,YQ==YQ==,"},
    {"NoLeadingComma", "5,0,YWJj,"},
};

INSTANTIATE_TEST_SUITE_P(Bodies, LinkEnvelopeTest, testing::ValuesIn(EnvelopeCases),
                         [](const testing::TestParamInfo<EnvelopeCase>& test) { return std::string(test.param.name); });

TEST(LinkField, SecondPartIsEverythingAfterTheFirstComma)
{
    // The result is not trimmed: blanks on both sides are kept.
    EXPECT_EQ(LinkField::secondPart("13800000001, a,b "), " a,b ");
    EXPECT_EQ(LinkField::secondPart("13800000001,"), "");
    // Without a comma the result is empty.
    EXPECT_TRUE(LinkField::secondPart("13800000001").isEmpty());
}

} // namespace
