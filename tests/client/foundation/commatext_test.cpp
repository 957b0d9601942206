/*
 * Tests SplitCommaText and CommaField. SplitCommaText breaks a text into fields at commas, blanks
 * and control characters, and keeps double-quoted parts whole. CommaField quotes one value so that
 * a split gives it back. A parameterised suite runs named texts against their expected fields, and
 * a round-trip test joins quoted fields with commas and splits them again.
 */
#include "commatext.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    QString text;
    QStringList fields;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const SplitCase& test, std::ostream* out)
{
    *out << test.name;
}

class SplitCommaTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommaTextTest, SplitsAsTheClassicRule)
{
    EXPECT_EQ(SplitCommaText(GetParam().text), GetParam().fields);
}

// Each case shows one rule of the split, and its name also becomes the test name. For example,
// "a," gives "a" and an empty field, while "a, " gives only "a" because a blank after the trailing
// comma adds no field.
const SplitCase Cases[] = {
    {"Empty", u""_qs, {}},
    {"OnlyBlanks", u" \t\r\n"_qs, {}},
    {"OneField", u"abc"_qs, {u"abc"_qs}},
    {"LineBody", u",5,0,QUJD,"_qs, {u""_qs, u"5"_qs, u"0"_qs, u"QUJD"_qs, u""_qs}},
    {"TwoCommasGiveEmptyField", u"a,,b"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
    {"TrailingCommaAddsEmptyField", u"a,"_qs, {u"a"_qs, u""_qs}},
    {"TrailingCommaThenBlankAddsNothing", u"a, "_qs, {u"a"_qs}},
    {"BlankSplitsUnquotedValue", u"2026-12-12 08:30:00"_qs, {u"2026-12-12"_qs, u"08:30:00"_qs}},
    {"BlanksAroundCommaSkipped", u" a ,  b"_qs, {u"a"_qs, u"b"_qs}},
    {"ControlCharacterEndsField", u"a\x01" "b"_qs, {u"a"_qs, u"b"_qs}},
    {"QuotedKeepsBlanksAndCommas", u"\"a b,c\",d"_qs, {u"a b,c"_qs, u"d"_qs}},
    {"DoubledQuoteIsOneQuote", u"\"say \"\"hi\"\"\""_qs, {u"say \"hi\""_qs}},
    {"TextAfterClosingQuoteIsNextField", u"\"ab\"cd"_qs, {u"ab"_qs, u"cd"_qs}},
    {"UnterminatedQuoteTakesRest", u"\"abc"_qs, {u"abc"_qs}},
    {"QuoteInsidePlainFieldIsKept", u"a\"b"_qs, {u"a\"b"_qs}},
    {"NulEndsText", u"a,b"_qs + QChar(0) + u",c"_qs, {u"a"_qs, u"b"_qs}},
    {"ChineseNeverEndsField", u"粤A12345,超速行驶中"_qs, {u"粤A12345"_qs, u"超速行驶中"_qs}},
    {"IdeographicSpaceIsNotBlank", u"a\u3000b"_qs, {u"a\u3000b"_qs}},
};

// The lambda names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(Cases, SplitCommaTextTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<SplitCase>& test) { return test.param.name; });

TEST(CommaField, SplitsBackToTheSameText)
{
    // The texts include a comma, quotes, a leading blank, a tab and a null QString. An unquoted
    // field would lose or split each of these, so each must survive the join and split unchanged.
    const QStringList texts = {u"13800000001"_qs, u"超速行驶中"_qs, u"a,b"_qs, u"ACC开 定位"_qs, u"say \"hi\""_qs,
                               QString(), u" lead"_qs, u"tab\there"_qs};
    QStringList fields;
    for (const QString& text : texts) {
        fields << CommaField(text);
    }
    EXPECT_EQ(SplitCommaText(fields.join(u',')), texts);
    // A value with nothing to protect comes back unquoted.
    EXPECT_EQ(CommaField(u"plain"_qs), u"plain"_qs);
}

} // namespace
