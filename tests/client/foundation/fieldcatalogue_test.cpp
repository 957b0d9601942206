/*
 * Checks the show set and the field catalogue. The show set is a bitset of catalogue field numbers
 * that ParseShowSet reads from comma text and FormatShowSet writes back. The catalogue holds a
 * caption and a width for each field.
 */
#include "fieldcatalogue.h"

#include <gtest/gtest.h>

namespace {

ShowSet setOf(std::initializer_list<int> members)
{
    ShowSet set;
    for (int member : members) {
        set.set(size_t(member));
    }
    return set;
}

TEST(ShowSet, ParsesOnlyIntegersOfTheCatalogue)
{
    // Only whole numbers from 0 to 32 are kept. Letters, 40, negatives, fractions, quoted fields
    // and empty fields are dropped, while the blank before 7 is accepted.
    EXPECT_EQ(ParseShowSet(u"0,5,a,40,32, 7"_qs), setOf({0, 5, 7, 32}));
    EXPECT_EQ(ParseShowSet(u"3,1,1,40"_qs), setOf({1, 3}));
    EXPECT_EQ(ParseShowSet(u"-1,33,1.5,,\"2\""_qs), setOf({2}));
    EXPECT_EQ(ParseShowSet(QString()), ShowSet());
}

TEST(ShowSet, FormatsAscendingWithoutTrailingComma)
{
    EXPECT_EQ(FormatShowSet(setOf({32, 0, 7, 5})), u"0,5,7,32"_qs);
    EXPECT_EQ(FormatShowSet(ShowSet()), QString());
    // Duplicates collapse, so parsing and then formatting normalises "3,1,1,40" to "1,3".
    EXPECT_EQ(FormatShowSet(ParseShowSet(u"3,1,1,40"_qs)), u"1,3"_qs);
}

TEST(FieldCatalogue, HoldsThirtyThreeCaptionsOfWidthHundred)
{
    EXPECT_EQ(FieldCaption(0), u"车辆编号"_qs);
    EXPECT_EQ(FieldCaption(16), u"通讯号码"_qs);
    EXPECT_EQ(FieldCaption(32), u"系统分组三级"_qs);
    // Index 33 is one past the last field and yields an empty caption.
    EXPECT_EQ(FieldCaption(33), QString());
    for (int i = 0; i < FieldCount; ++i) {
        EXPECT_FALSE(FieldCaption(i).isEmpty()) << i;
        EXPECT_EQ(FieldWidth(i), 100) << i;
    }
}

} // namespace
