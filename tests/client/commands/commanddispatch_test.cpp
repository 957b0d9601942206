/*
 * Checks CommandDispatch and IntervalLock. CommandDispatch turns a command code and a list of
 * vehicle ids into link lines through the CommandSender, a dialog request through CommandDialogs,
 * or nothing. IntervalLock guards the playback interval limit behind a password prompt.
 * RecordedDialogs records each open as code, kind number, caption and vehicle count, and the watch
 * callback records the vehicles passed to it.
 */
#include "commanddispatch.h"
#include "commandfixture.h"
#include "commandmenus.h"
#include "intervallock.h"
#include "tdm.h"

#include <gtest/gtest.h>

namespace {

class RecordedDialogs final : public CommandDialogs {
public:
    void open(int code, CommandKind kind, const QList<int>& vehicleIds, const QString& menuCaption) override
    {
        opened.append(QStringLiteral("%1 %2 %3 %4").arg(code).arg(int(kind)).arg(menuCaption).arg(vehicleIds.size()));
    }
    QStringList opened;
};

class CommandDispatchTest : public ::testing::Test, public CommandFixture {
protected:
    CommandDispatchTest()
    {
        // Model 7 is the model of the fixture's vehicles, so menus built for them list codes 6 and
        // 8 under the matching comma-separated names.
        catalogue.CodesByModel.insert(u"7"_qs, u"6,8"_qs);
        catalogue.NamesByModel.insert(u"7"_qs, u"清警,限速"_qs);
        catalogue.RightsByModel.insert(u"7"_qs, u"11"_qs);
    }

    CommandCatalogueLists catalogue;
    CommandMenus menus{catalogue, registries};
    RecordedDialogs dialogs;
    QList<int> watched;
    CommandDispatch dispatch{menus, registries, sender, dialogs, [this](TCarInfo& car) { watched.append(car.vehicleId); }};
};

TEST_F(CommandDispatchTest, AnEntryActsOnTheSelectionOfItsMenu)
{
    // Before BuildCommandMenu there is no selection, so a click sends nothing.
    dispatch.dxBarButton_CMD00Click(u"dxBarButton_CMD06"_qs);
    EXPECT_TRUE(sent.lines.isEmpty()) << "no selection built yet";

    menus.BuildCommandMenu({2, 1}, false, false);
    // Spaces around the button name are ignored, and lines follow the selection's order, vehicle 2
    // before 1.
    dispatch.dxBarButton_CMD00Click(u" dxBarButton_CMD06 "_qs);
    EXPECT_EQ(sent.lines, (QStringList{commandLine(2, u"6,0"_qs), commandLine(1, u"6,0"_qs)}));
    // With the second flag false, nothing is passed to the watch callback, yet the vehicle is
    // still marked monitored. With it true, as below, vehicle 3 is passed.
    EXPECT_TRUE(watched.isEmpty()) << "rows of the live table are there already";
    EXPECT_EQ(registries.FindCarById(2)->monitoringState, MonitoringState::Monitored);

    menus.BuildCommandMenu({3}, true, false);
    dispatch.dxBarButton_CMD00Click(u"dxBarButton_CMD08"_qs);
    EXPECT_EQ(watched, QList<int>{3});
    // "8 4 限速 1" reads as code 8, kind value 4, the catalogue name as caption and one vehicle.
    EXPECT_EQ(dialogs.opened, QStringList{u"8 4 限速 1"_qs});
}

TEST_F(CommandDispatchTest, EachKindTakesItsWay)
{
    struct Case {
        int code;
        QStringList lines;
        QStringList opened;
    };
    // Codes 0, 21 and 112 send code,0 to each vehicle. Codes 1, 12 and 800 open one dialog for
    // both vehicles. The rest do neither.
    const QList<Case> cases = {
        {0, {commandLine(1, u"0,0"_qs), commandLine(2, u"0,0"_qs)}, {}},
        {21, {commandLine(1, u"21,0"_qs), commandLine(2, u"21,0"_qs)}, {}},
        {112, {commandLine(1, u"112,0"_qs), commandLine(2, u"112,0"_qs)}, {}},
        {1, {}, {u"1 3 GSM定次跟踪 2"_qs}},
        {12, {}, {u"12 5 设置电子围栏 2"_qs}},
        {800, {}, {u"800 6 部标调度短信 2"_qs}},
        {14, {}, {}}, {44, {}, {}}, {52, {}, {}}, {55, {}, {}}, {65, {}, {}}, {70, {}, {}}, {85, {}, {}}, {66, {}, {}},
    };
    for (const Case& one : cases) {
        sent.lines.clear();
        dialogs.opened.clear();
        dispatch.DispatchCommand(one.code, {1, 2});
        EXPECT_EQ(sent.lines, one.lines) << one.code;
        EXPECT_EQ(dialogs.opened, one.opened) << one.code;
    }
}

TEST_F(CommandDispatchTest, AClosedLinkIsReportedPerVehicleButOnceForARollCall)
{
    sent.closed = true;
    // With the link closed, code 7 prompts once per vehicle, three times. Roll call 0 adds only
    // one prompt, making four, and leaves vehicle 1 unmonitored.
    dispatch.DispatchCommand(7, {1, 2, 3});
    EXPECT_EQ(prompter.texts(), QStringList(3, CommandSender::DisconnectedText));
    EXPECT_EQ(prompter.prompts().first().caption, u"提示"_qs);

    dispatch.DispatchCommand(0, {1, 2, 3});
    EXPECT_EQ(prompter.texts().size(), 4);
    EXPECT_EQ(registries.FindCarById(1)->monitoringState, MonitoringState::NotMonitored);
}

TEST_F(CommandDispatchTest, ARollCallStopsAtAVehicleNoLongerKnown)
{
    // The roll call stops at the unknown 99, so vehicle 1 after it gets no line.
    dispatch.DispatchCommand(0, {2, 99, 1});
    EXPECT_EQ(sent.lines, QStringList{commandLine(2, u"0,0"_qs)});
    // SendCMD merely skips it.
    dispatch.DispatchCommand(6, {99, 1});
    EXPECT_EQ(sent.lines.last(), commandLine(1, u"6,0"_qs));
}

class IntervalLockTest : public ::testing::Test, public CommandFixture {
protected:
    std::optional<QString> typed;
    int asked = 0;
    // Counts the prompts and answers with typed; an empty optional acts as a cancelled prompt.
    IntervalLock lock{prompter, [this] {
                          ++asked;
                          return typed;
                      }};
};

TEST_F(IntervalLockTest, OnlyTheTerminalSettingPasswordUnlocks)
{
    // Signing in sets the server password and locks. The padded password here unlocks with the
    // differently padded one typed later, so both sides are compared trimmed.
    lock.signedIn(u" 8888 "_qs);
    EXPECT_TRUE(lock.IntervalLimitOn());
    EXPECT_EQ(lock.caption(), u"回放间隔[解锁]"_qs);

    // Cancelling leaves the lock on and shows no message.
    lock.dxbar_dmjg_limitebtClick();
    EXPECT_TRUE(lock.IntervalLimitOn()) << "cancelled";
    typed = u"1234"_qs;
    lock.dxbar_dmjg_limitebtClick();
    EXPECT_TRUE(lock.IntervalLimitOn());
    ASSERT_EQ(prompter.texts(), QStringList{u"抱歉，密码录入错误,解锁失败!"_qs});
    EXPECT_EQ(prompter.prompts().first().caption, u"提示！"_qs);

    typed = u"8888  "_qs;
    lock.dxbar_dmjg_limitebtClick();
    EXPECT_FALSE(lock.IntervalLimitOn());
    EXPECT_EQ(lock.caption(), u"回放间隔[锁定]"_qs);

    // Locking again asks for nothing.
    lock.dxbar_dmjg_limitebtClick();
    EXPECT_TRUE(lock.IntervalLimitOn());
    EXPECT_EQ(asked, 3);

    lock.dxbar_dmjg_limitebtClick();
    lock.signedIn(u"8888"_qs);
    EXPECT_TRUE(lock.IntervalLimitOn()) << "every sign-in locks";
}

TEST_F(IntervalLockTest, WithoutAPasswordOnTheServerNothingUnlocks)
{
    // An empty server password does not match an empty typed one, so nothing unlocks.
    lock.signedIn(QString());
    typed = QString();
    lock.dxbar_dmjg_limitebtClick();
    EXPECT_TRUE(lock.IntervalLimitOn());
}

} // namespace
