#include "commafields.h"
#include "commatext.h"

#include <gtest/gtest.h>

namespace {

// The byte split of the link against the character split, which reads one character at a
// time: Latin-1 keeps every byte's code, so both must give the same fields.
QStringList byteFields(const QByteArray& text)
{
    const CommaFields fields(text);
    QStringList split;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        split << QString::fromLatin1(fields[i]);
    }
    return split;
}

QStringList characterFields(const QByteArray& text)
{
    return SplitCommaText(QString::fromLatin1(text));
}

struct SplitCase {
    const char* name;
    QByteArray text;
};

void PrintTo(const SplitCase& test, std::ostream* out)
{
    *out << test.name;
}

class CommaFieldsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(CommaFieldsTest, SplitsAsTheCharacterRule)
{
    EXPECT_EQ(byteFields(GetParam().text), characterFields(GetParam().text));
}

const SplitCase Cases[] = {
    {"LineBody", ",5,0,MTM4MDAwMDAwMDEsMSwyMy4xMjAwMDAsMTEzLjI3MDAwMCw2MC41LDkw,"},
    {"DateAndTimeInOneField", "13800000001,1,23.12,113.27,60.5,90,drive,2026-12-12 08:30:00,ACC"},
    {"QuotedFieldsWithCommasAndBlanks", "\"a, b c\",\"say \"\"hi\"\" twice\",\"\",plain,\"unterminated, to the end"},
    {"ControlCharactersInLongFields", "abcdefghij\x01klmnopqrstu\x1fvwxyz0123\x7f" "456789abcdef\tghijklmnop\x0bq"},
    {"BytesAbove127NeverEndAField", "\xd5\xfd\xb3\xa3\xd0\xd0\xca\xbb,\xa1\xa1\xa0\xff\x80\xc0\xa9\xfe\xa1\xa1\xa1,\xd2\xbb"},
    {"BlanksAroundCommas", "  abcdefghijkl  ,   mnopqrstuvwx ,\t\r\nyz ,"},
    {"NulEndsTheText", QByteArray("abcdefghijklmnop,qrstuvwx\0yz,after", 35)},
    {"QuoteInsideAnUnquotedField", "abcdefgh\"ijklmnop\"qr,\"st\"uvwxyz01234"},
    {"OnlyCommas", ",,,,,,,,,,,,,,,,,,"},
    {"Empty", ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, CommaFieldsTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<SplitCase>& test) { return std::string(test.param.name); });

// Every byte that matters to the rule, at every offset of an unquoted run longer than the
// eight bytes the field search takes at once.
TEST(CommaFields, EachByteAtEachOffsetOfALongField)
{
    const QByteArray run = "abcdefghijklmnopqrstuvwx";
    const QByteArray specials = QByteArray(",\" \t\x01\x1f\x20\x21\x7f\x80\xa1\xff", 12) + QByteArray(1, '\0');
    for (const char special : specials) {
        for (qsizetype at = 0; at < run.size(); ++at) {
            QByteArray text = run;
            text[at] = special;
            text += ",tail";
            SCOPED_TRACE(testing::Message() << "byte " << int(static_cast<unsigned char>(special)) << " at " << at);
            EXPECT_EQ(byteFields(text), characterFields(text));
        }
    }
}

TEST(CommaFields, FieldsBeyondTheLastReadEmpty)
{
    const CommaFields fields(QByteArrayView("a,b"));
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[1], "b");
    EXPECT_TRUE(fields[2].isEmpty());
}

} // namespace
