/*
 * Checks each text helper against fixed inputs and expected outputs. The helpers cover
 * marker-to-empty mapping, trimming, checked integer parsing, cell text from variants, and length
 * limits by UTF-16 units with or without an ellipsis. The rest covers IPv4 checks, key filtering,
 * a code page 936 round trip and locale-free date and time text. The tests share no state.
 */
#include "gbk.h"
#include "datetimetext.h"
#include "textutil.h"

#include <gtest/gtest.h>

namespace {

TEST(TextUtil, NoneToEmpty)
{
    // Only the whole text "无" maps to empty; a null text stays null, and a leading space or a
    // longer word that contains it comes back unchanged.
    EXPECT_EQ(NoneToEmpty(u"无"_qs), QString());
    EXPECT_EQ(NoneToEmpty(QString()), QString());
    EXPECT_EQ(NoneToEmpty(u" 无"_qs), u" 无"_qs);
    EXPECT_EQ(NoneToEmpty(u"无锡"_qs), u"无锡"_qs);
}

TEST(TextUtil, TrimTextRemovesControlCharactersButNotWideBlanks)
{
    // Control characters and ASCII blanks go from both ends, but U+3000 is kept, and a text of
    // blanks alone ends empty.
    EXPECT_EQ(TrimText(u"\x01 13800138000 \t"_qs), u"13800138000"_qs);
    EXPECT_EQ(TrimText(u"\u3000粤A\u3000"_qs), u"\u3000粤A\u3000"_qs);
    EXPECT_EQ(TrimText(u"   "_qs), QString());
}

TEST(TextUtil, ParseInteger)
{
    // The full int range is accepted with an optional sign. One past the highest int, longer digit
    // runs, a lone sign, a fraction, a leading space and letters all give no value.
    EXPECT_EQ(ParseInteger(u"42"_qs), 42);
    EXPECT_EQ(ParseInteger(u"-7"_qs), -7);
    EXPECT_EQ(ParseInteger(u"+7"_qs), 7);
    EXPECT_EQ(ParseInteger(u"-2147483648"_qs), std::numeric_limits<int>::min());
    for (const QString& bad : {u""_qs, u"-"_qs, u"1.5"_qs, u" 1"_qs, u"abc"_qs, u"2147483648"_qs, u"99999999999999"_qs}) {
        EXPECT_FALSE(ParseInteger(bad).has_value()) << bad.toStdString();
    }
    EXPECT_EQ(ParseIntegerOr(u"x"_qs, -1), -1);
}

TEST(TextUtil, CellText)
{
    EXPECT_EQ(CellText(QVariant()), QString());
    EXPECT_EQ(CellText(QVariant(u"  粤B123 "_qs)), u"粤B123"_qs);
    EXPECT_EQ(CellText(QVariant(15)), u"15"_qs);
}

TEST(TextUtil, LimitLength)
{
    // The cut is by UTF-16 units, with no rounding: "113.27599525" at 10 keeps its first ten
    // units. A zero or negative limit gives an empty text.
    EXPECT_EQ(LimitLength(u"113.27599525"_qs, 10), u"113.275995"_qs);
    EXPECT_EQ(LimitLength(u"23.1"_qs, 9), u"23.1"_qs);
    EXPECT_EQ(LimitLength(u"粤A12345"_qs, 2), u"粤A"_qs);
    EXPECT_EQ(LimitLength(u"abc"_qs, 0), QString());
    EXPECT_EQ(LimitLength(u"abc"_qs, -3), QString());
}

TEST(TextUtil, ShownTextKeepsTheBeginningOfALongText)
{
    // One character outside the BMP, so two UTF-16 units.
    const QString face = QString::fromUcs4(U"\U0001F600");
    // The limit counts UTF-16 units. A text within it is shown whole; otherwise limit-1 units are
    // kept, plus "…". "a"+face+"bc" is five units, and keeping two would split the pair, so only
    // "a…" remains. "ab"+face is four units, so it becomes "ab…".
    const std::tuple<QString, qsizetype, QString> cases[] = {
        {u"abc"_qs, 3, u"abc"_qs},
        {u"abcd"_qs, 3, u"ab…"_qs},
        {QString(), 3, QString()},
        {u"粤A12345"_qs, 4, u"粤A1…"_qs},
        {u"a"_qs + face + u"bc"_qs, 3, u"a…"_qs},
        {u"ab"_qs + face, 3, u"ab…"_qs},
    };
    for (const auto& [text, limit, shown] : cases) {
        EXPECT_EQ(ShownText(text, limit), shown) << text.toStdString() << " / " << limit;
    }
}

TEST(TextUtil, IsValidIp)
{
    EXPECT_TRUE(IsValidIp(u"0.0.0.0"_qs));
    EXPECT_TRUE(IsValidIp(u"192.168.1.255"_qs));
    // Blanks around the address are allowed, but any other text after the four parts fails.
    EXPECT_TRUE(IsValidIp(u" 10.0.0.1 "_qs));
    for (const QString& bad : {u"10.0.1"_qs, u"10.0.0.256"_qs, u"10.0.-1.1"_qs, u"10.0.0.1.5"_qs,
                               u"a.b.c.d"_qs, u"10..0.1"_qs, u""_qs, u"10.0.0.1 x"_qs}) {
        EXPECT_FALSE(IsValidIp(bad)) << bad.toStdString();
    }
}

TEST(TextUtil, FilterKeyChar)
{
    const QString digits = u"0123456789."_qs;
    // With 1, a character of the set passes and any other gives QChar(0). With 0, any character
    // passes. With 2, even a character of the set gives QChar(0).
    EXPECT_EQ(FilterKeyChar(digits, u'5', 1), QChar(u'5'));
    EXPECT_EQ(FilterKeyChar(digits, u'a', 1), QChar(0));
    EXPECT_EQ(FilterKeyChar(digits, u'a', 0), QChar(u'a'));
    EXPECT_EQ(FilterKeyChar(digits, u'5', 2), QChar(0));
}

TEST(Gbk, RoundTripsChineseThroughCodePage936)
{
    const QString text = u"服务器没有响应。"_qs;
    const QByteArray bytes = Gbk::encode(text);
    // The expected bytes are fixed, so any change in the encoder's output fails here before the
    // decode is checked.
    EXPECT_EQ(bytes.toHex(), QByteArray("b7fecef1c6f7c3bbd3d0cfecd3a6a1a3"));
    EXPECT_EQ(Gbk::decode(bytes), text);
}

TEST(DateTimeText, FormatsAndParsesWithoutLocale)
{
    const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(DateTimeText::formatDateTime(moment), u"2026-03-04 05:06:07"_qs);
    EXPECT_EQ(DateTimeText::parseDateTime(u"2026-03-04 05:06:07"_qs), moment);
    EXPECT_EQ(DateTimeText::combine(u"2026-03-04"_qs, u"05:06:07"_qs), moment);
    // combine also takes unpadded fields from byte views. Out-of-range months, impossible days and
    // two-digit years give an invalid result. So do hour 24, missing seconds, slashes, an extra
    // digit and a null pair.
    EXPECT_EQ(DateTimeText::combine(QByteArrayView("2026-3-4"), QByteArrayView("5:6:7")), moment);
    for (const auto& [date, time] : std::initializer_list<std::pair<QString, QString>>{
             {u"2026-13-04"_qs, u"05:06:07"_qs}, {u"2026-02-30"_qs, u"05:06:07"_qs}, {u"26-03-04"_qs, u"05:06:07"_qs},
             {u"2026-03-04"_qs, u"5h"_qs}, {u"2026-03-04"_qs, u"24:00:00"_qs}, {u"2026-03-04"_qs, u"05:06"_qs},
             {u"2026/03/04"_qs, u"05:06:07"_qs}, {u"2026-03-004"_qs, u"05:06:07"_qs}, {QString(), QString()}}) {
        EXPECT_FALSE(DateTimeText::combine(date, time).isValid()) << date.toStdString() << ' ' << time.toStdString();
    }
}

} // namespace
