/*
 * Tests how CommandMenus turns the selected vehicles into visible menu entries and groups. The
 * fixture's catalogue puts codes 0 and 1 in group 1, code 8 in group 2, and codes 6 and 7 in group
 * 3. Each test registers models through model(), calls BuildCommandMenu with vehicle ids and two
 * flags, then reads visibility back entry by entry and group by group. A last test checks that
 * every entry's name maps back to its own code.
 */
#include "commandfixture.h"
#include "commandmenus.h"
#include "tdm.h"

#include <gtest/gtest.h>

namespace {

class CommandMenusTest : public ::testing::Test, public CommandFixture {
protected:
    CommandMenusTest()
    {
        catalogue.CommandGroupByCode = {{u"0"_qs, u"1"_qs}, {u"1"_qs, u"1"_qs}, {u"6"_qs, u"3"_qs}, {u"7"_qs, u"3"_qs}, {u"8"_qs, u"2"_qs}};
    }

    // Registers a model's permitted codes and their names as comma lists, with the rights given as
    // one character per code in the same order.
    void model(const QString& code, const QString& codes, const QString& names, const QString& rights)
    {
        catalogue.CodesByModel.insert(code, codes);
        catalogue.NamesByModel.insert(code, names);
        catalogue.RightsByModel.insert(code, rights);
    }
    // Walks the entries in catalogue order, so the expected lists follow that order and not the
    // order of a model's codes.
    QList<int> visibleCodes() const
    {
        QList<int> codes;
        for (const CommandEntry& entry : CommandEntries()) {
            if (menus.entry(entry.code).visible) {
                codes << entry.code;
            }
        }
        return codes;
    }
    QList<int> visibleGroups() const
    {
        QList<int> groups;
        for (int group = 1; group <= CommandGroupCount; ++group) {
            if (menus.groupVisible(group)) {
                groups << group;
            }
        }
        return groups;
    }

    CommandCatalogueLists catalogue;
    CommandMenus menus{catalogue, registries};
};

TEST_F(CommandMenusTest, OneModelShowsThePermittedEntriesWithTheServersNames)
{
    // Rights 101 against codes 0,1,6 permit 0 and 6 and forbid 1. So groups 1 and 3 show, while
    // group 2, holding only code 8, stays hidden.
    model(u"7"_qs, u"0,1,6"_qs, u"呼叫,定次,解除报警"_qs, u"101"_qs);
    menus.BuildCommandMenu({1}, false, false);

    EXPECT_EQ(visibleCodes(), (QList<int>{0, 6}));
    EXPECT_EQ(visibleGroups(), (QList<int>{1, 3}));
    EXPECT_EQ(menus.entry(0).caption, u"呼叫"_qs);
    EXPECT_EQ(menus.entry(6).hint, u"解除报警"_qs);
    // Hidden, yet named by the server as well.
    EXPECT_EQ(menus.entry(1).caption, u"定次"_qs);
    // No model here names code 7, so it keeps the caption it has of its own.
    EXPECT_EQ(menus.entry(7).caption, u"关机复位/冷启动"_qs);
}

TEST_F(CommandMenusTest, RightsShorterThanTheCodesForbidTheRest)
{
    // The single right covers code 0; codes 1 and 6 have no character, and they count as
    // forbidden.
    model(u"7"_qs, u"0,1,6"_qs, u"a,b,c"_qs, u"1"_qs);
    menus.BuildCommandMenu({1, 2}, false, false);
    EXPECT_EQ(visibleCodes(), QList<int>{0});
    EXPECT_EQ(visibleGroups(), QList<int>{1});
}

TEST_F(CommandMenusTest, MixedModelsShowOnlyWhatEveryModelPermits)
{
    addVehicle(4, 9);
    // Model 7 permits 0 and 6, since its code 8 has right 0, and model 9 permits 6 and 7; only
    // code 6 is in both.
    model(u"7"_qs, u"0,6,8"_qs, u"a,b,c"_qs, u"110"_qs);
    model(u"9"_qs, u"6,7"_qs, u"six,seven"_qs, u"11"_qs);
    menus.BuildCommandMenu({1, 4}, false, false);
    EXPECT_EQ(visibleCodes(), QList<int>{6});
    EXPECT_EQ(visibleGroups(), QList<int>{3});
    // Both models name code 6, but the caption comes from model 7's names, not model 9's six.
    EXPECT_EQ(menus.entry(6).caption, u"b"_qs);
}

TEST_F(CommandMenusTest, EachOpeningStartsFromEverythingHidden)
{
    addVehicle(4, 9);
    model(u"7"_qs, u"0,6"_qs, u"a,b"_qs, u"11"_qs);
    // A model without rights shows nothing.
    menus.BuildCommandMenu({1}, false, false);
    ASSERT_EQ(visibleCodes(), (QList<int>{0, 6}));
    // Model 9 is never registered, so it permits nothing, and none of the earlier build's
    // visibility survives.
    menus.BuildCommandMenu({4}, false, false);
    EXPECT_TRUE(visibleCodes().isEmpty());
    EXPECT_TRUE(visibleGroups().isEmpty());
}

TEST_F(CommandMenusTest, TheSelectionKeepsRowsWithANumberInSelectionOrder)
{
    model(u"7"_qs, u"0"_qs, u"a"_qs, u"1"_qs);
    // Rows without a vehicle number are dropped, which leaves a selection that exists but is empty
    // and shows no entry.
    menus.BuildCommandMenu({std::nullopt, std::nullopt}, true, false);
    ASSERT_TRUE(menus.selection().has_value());
    EXPECT_TRUE(menus.selection()->vehicleIds.isEmpty());
    EXPECT_TRUE(visibleCodes().isEmpty());

    // A vehicle gone from the registry stays chosen but adds no model.
    menus.BuildCommandMenu({3, std::nullopt, 99, 1}, true, false);
    EXPECT_EQ(menus.selection()->vehicleIds, (QList<int>{3, 99, 1}));
    EXPECT_TRUE(menus.selection()->fromVehicleList);
    EXPECT_EQ(visibleCodes(), QList<int>{0});

    // Rebuilding the selection alone leaves the menus as they are.
    menus.BuildCommandMenu({2}, false, true);
    EXPECT_EQ(menus.selection()->vehicleIds, QList<int>{2});
    EXPECT_FALSE(menus.selection()->fromVehicleList);
    EXPECT_EQ(visibleCodes(), QList<int>{0});
}

TEST(CommandCodes, EveryEntryIsNamedAfterItsCode)
{
    // Code 6's name is padded to two digits and 110 keeps its three; names whose suffix is not a
    // number give no code.
    EXPECT_EQ(CommandEntries().size(), 103);
    for (const CommandEntry& entry : CommandEntries()) {
        EXPECT_EQ(CodeOfEntryName(CommandEntryName(entry.code)), entry.code) << entry.code;
    }
    EXPECT_EQ(CommandEntryName(6), u"dxBarButton_CMD06"_qs);
    EXPECT_EQ(CommandEntryName(110), u"dxBarButton_CMD110"_qs);
    EXPECT_EQ(CodeOfEntryName(u"dxBarButton_CMD_dianmingbt"_qs), std::nullopt);
    EXPECT_EQ(CodeOfEntryName(u"dxBarButton_roll"_qs), std::nullopt);
}

} // namespace
