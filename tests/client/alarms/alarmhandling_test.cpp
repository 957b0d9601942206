/*
 * Unit tests for AlarmHandling built on AlarmFixture, which provides three alarm rows for vehicles
 * 1 to 3 (model rows 0 to 2), a recording sender, a scripted prompter, a live table, a clock and
 * an event pump. Each test calls a handler directly with model row indices. It then checks the
 * prompts asked, the command lines sent in order, the rows' handling texts, the live table, and
 * the menu state with its enabled flags. promptsOn(false) removes the confirmations but keeps
 * input boxes and refusals. Some tests hook the pump so rows change between processed rows, and
 * they show the handler finds rows again by vehicle.
 */
#include "alarmfixture.h"

#include <gtest/gtest.h>

namespace {

using Kind = ScriptedPrompter::Kind;

class AlarmHandlingTest : public testing::Test, protected AlarmFixture {
protected:
    // Counts the menu changes from now on.
    int& countMenuChanges()
    {
        // The connection has no context object, so it lasts as long as handling. menuChanges is a
        // member, so the captured this stays valid for the whole test, and the returned reference
        // lets the test read the running count.
        QObject::connect(&handling, &AlarmHandling::menuChanged, [this] { ++menuChanges; });
        return menuChanges;
    }

    int menuChanges = 0;
};

TEST_F(AlarmHandlingTest, TakingOneAlarmFollowsItsVehicleLive)
{
    // Counting starts here, so only changes caused by the take below are counted; 1 means the
    // state moved once, from idle to handling.
    const int& changed = countMenuChanges();
    // Model row 1 holds vehicle 2, whose terminal appears in every sent line.
    handling.AlarmBSPanel_ActionClick({1});

    ASSERT_EQ(prompter.prompts().size(), 1);
    const ScriptedPrompter::Prompt& asked = prompter.prompts().first();
    EXPECT_EQ(asked.text, u"确定对选中 1车辆 进行处理报警操作？"_qs);
    EXPECT_EQ(asked.caption, u"处理报警提示"_qs);
    EXPECT_EQ(asked.icon, PromptIcon::Question);
    EXPECT_EQ(asked.buttons, PromptButtons::YesNo);
    // Per vehicle, the take sends two command lines and then a note, in that order.
    EXPECT_EQ(sent.lines, (QStringList{u"7,1,13800000002,1,0"_qs, u"2,1,13800000002,0,0"_qs,
                                       note(2, u"用户向服务器提交处理终端报警:("_qs + alarmName(2) + u')')}));
    EXPECT_EQ(alarmOf(2).handling, u"进入报警处理"_qs);
    EXPECT_EQ(alarmOf(2).handlingResult, QString());
    EXPECT_EQ(alarmOf(1).handling, u"无"_qs);
    // Taking a single alarm leaves the live table following just that vehicle: one row, keyed "2".
    ASSERT_EQ(liveTable.rowCount(), 1);
    EXPECT_EQ(liveTable.FindRowByKey(u"2"_qs), 0);
    EXPECT_EQ(handling.state(), AlarmHandling::MenuState::Handling);
    // In the handling state, take is disabled and the handling items are enabled.
    EXPECT_FALSE(handling.takeEnabled());
    EXPECT_TRUE(handling.handlingEnabled());
    EXPECT_EQ(changed, 1);
}

TEST_F(AlarmHandlingTest, TakingThreeAlarmsFollowsNoneAndLetsEventsRunBeforeEachRow)
{
    // Rows are processed in the given order, so {2, 0, 1} means vehicles 3, 1 and 2, as the
    // expected loop lists them.
    handling.AlarmBSPanel_ActionClick({2, 0, 1});

    QStringList expected;
    for (const int id : {3, 1, 2}) {
        expected << u"7,1,%1,1,0"_qs.arg(terminal(id)) << u"2,1,%1,0,0"_qs.arg(terminal(id))
                 << note(id, u"用户向服务器提交处理终端报警:("_qs + alarmName(id) + u')');
        EXPECT_EQ(alarmOf(id).handling, u"进入报警处理"_qs) << id;
    }
    EXPECT_EQ(sent.lines, expected);
    EXPECT_EQ(prompter.texts(), QStringList{u"确定对选中 3车辆 进行处理报警操作？"_qs});
    // With more than one row taken, no vehicle is followed.
    EXPECT_EQ(liveTable.rowCount(), 0);
    // One pump round per row: events run before each of the three rows.
    EXPECT_EQ(pumps.rounds, 3);
}

TEST_F(AlarmHandlingTest, MuteWithTheHoursBoxCancelledMutesForHalfAnHour)
{
    promptsOn(false);
    // With prompts off, the hours box is the only prompt. With no text scripted, it counts as
    // cancelled, and the mute uses 0.5 hours.
    handling.AlarmBSPanel_StopClick({0});

    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().kind, Kind::InputBox);
    EXPECT_EQ(prompter.prompts().first().caption, u"报警屏蔽参数"_qs);
    EXPECT_EQ(prompter.prompts().first().text, u"输入此类报警要屏蔽的最长时间(单位：小时)"_qs);
    // The hours and then the alarm name are the last fields of the command line.
    EXPECT_EQ(sent.lines, (QStringList{u"7,1,13800000001,2,0.5,"_qs + alarmName(1),
                                       note(1, u"此类报警已被屏蔽:("_qs + alarmName(1)
                                                   + u")从:2026-12-13 10:00:00开始在未来:0.5小时内暂不被处理"_qs)}));
    EXPECT_EQ(alarmOf(1).handling, u"报警已被屏蔽"_qs);
    // The result text records the clock's time and the hours used.
    EXPECT_EQ(alarmOf(1).handlingResult, u"此类报警从（2026-12-13 10:00:00）开始在未来0.5小时内暂不被处理"_qs);
    EXPECT_EQ(handling.state(), AlarmHandling::MenuState::Idle);
}

TEST_F(AlarmHandlingTest, MuteTakesTheHoursAsTyped)
{
    promptsOn(false);
    // The typed text is trimmed, so " 12.5 " is sent as 12.5.
    prompter.answerText(u" 12.5 "_qs);
    // Both selected rows use the same typed value.
    handling.AlarmBSPanel_StopClick({0, 2});
    EXPECT_EQ(sent.lines.filter(u"7,1,"_qs),
              (QStringList{u"7,1,13800000001,2,12.5,"_qs + alarmName(1), u"7,1,13800000003,2,12.5,"_qs + alarmName(3)}));
    EXPECT_EQ(alarmOf(3).handlingResult, u"此类报警从（2026-12-13 10:00:00）开始在未来12.5小时内暂不被处理"_qs);
}

// The hours are a field of the line: words, a comma (further fields) or no time at all mute nothing.
TEST_F(AlarmHandlingTest, MuteRefusesHoursThatAreNoNumberOfHours)
{
    promptsOn(false);
    const QString before = alarmOf(1).handling;
    // Each typed value is refused. Words and the empty string are no number, the comma would add
    // fields to the line, zero and negative hours mute nothing, and "inf" is no count of hours.
    for (const QString& typed : {u"两天"_qs, u"2,超速报警"_qs, u"0"_qs, u"-3"_qs, u"inf"_qs, u""_qs}) {
        prompter.answerText(typed);
        handling.AlarmBSPanel_StopClick({0});
        // sent.lines is never cleared in the loop, so it stays empty only if no case sends
        // anything.
        EXPECT_TRUE(sent.lines.isEmpty()) << typed.toStdString();
        // After each input box, the refusal is the last prompt.
        EXPECT_EQ(prompter.texts().last(), u"屏蔽时间须为大于0的小时数！"_qs) << typed.toStdString();
        EXPECT_EQ(alarmOf(1).handling, before);
    }
}

TEST_F(AlarmHandlingTest, ClearSendsTheTerminalCommandAndFollowsTheVehicle)
{
    promptsOn(false);
    // With prompts off, clear asks nothing at all: there is no confirmation and no input.
    handling.AlarmBSPanel_ClearClick({2});

    EXPECT_EQ(sent.lines, (QStringList{u"2,1,13800000003,6,0"_qs, note(3, u"用户端发送清除终端报警指令"_qs)}));
    EXPECT_EQ(alarmOf(3).handling, u"向终端发送清除报警指令"_qs);
    EXPECT_EQ(alarmOf(3).handlingResult, QString());
    // Clear also puts the vehicle under monitoring.
    EXPECT_EQ(registries.FindCarById(3)->monitoringState, MonitoringState::Monitored);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(AlarmHandlingTest, ClearWithTheLinkClosedSaysSoForEachVehicleAndStillWritesTheRows)
{
    promptsOn(false);
    // closed makes sending fail. Each vehicle gets its own disconnected message rather than one
    // message for the whole action.
    sent.closed = true;
    handling.AlarmBSPanel_ClearClick({0, 1});

    EXPECT_EQ(prompter.texts(), (QStringList{CommandSender::DisconnectedText, CommandSender::DisconnectedText}));
    EXPECT_EQ(prompter.prompts().first().caption, u"提示"_qs);
    EXPECT_EQ(prompter.prompts().first().icon, PromptIcon::Error);
    // The row text is still written though nothing was sent, and the vehicle is not put under
    // monitoring.
    EXPECT_EQ(alarmOf(2).handling, u"向终端发送清除报警指令"_qs);
    EXPECT_EQ(registries.FindCarById(2)->monitoringState, MonitoringState::NotMonitored);
}

TEST_F(AlarmHandlingTest, ClosingTwoRowsAsAFalseAlarmSendsTwoPairsAndTwoNotesAndRemovesBoth)
{
    // Taking first moves the state to handling, where closing is offered. Clearing sent.lines
    // afterwards leaves only the closing's lines to check.
    handling.AlarmBSPanel_ActionClick({0, 1});
    sent.lines.clear();
    const int& changed = countMenuChanges();

    handling.AlarmBSPanel_resultChange({0, 1}, u"系统误报"_qs);

    EXPECT_EQ(prompter.texts().last(), u"确定对选中 2车辆 进行完成报警处理操作 [系统误报] ？"_qs);
    EXPECT_EQ(prompter.prompts().last().caption, u"完成报警处理提示"_qs);
    const QString closed = u"已完成报警处理，处理结果：系统误报"_qs;
    // Closing sends two commands and a note per vehicle, in row order.
    EXPECT_EQ(sent.lines, (QStringList{u"7,1,13800000001,1,0"_qs, u"7,2,13800000001,1,0"_qs, note(1, closed),
                                       u"7,1,13800000002,1,0"_qs, u"7,2,13800000002,1,0"_qs, note(2, closed)}));
    // Both closed rows are removed, leaving vehicle 3's row.
    EXPECT_EQ(alarmVehicles(), QList<int>{3});
    EXPECT_EQ(liveTable.rowCount(), 0);
    EXPECT_EQ(handling.resultText(), QString());
    EXPECT_EQ(handling.state(), AlarmHandling::MenuState::Idle);
    // EXPECT_GE is used because the closing may change the menu more than once.
    EXPECT_GE(changed, 1);
}

TEST_F(AlarmHandlingTest, ClosingOneRowFollowsItsVehicleAndTrimsTheResult)
{
    promptsOn(false);
    // The result is trimmed before it goes into the note.
    handling.AlarmBSPanel_resultChange({1}, u"  车辆维修 "_qs);
    EXPECT_EQ(sent.lines.last(), note(2, u"已完成报警处理，处理结果：车辆维修"_qs));
    // Closing a single row follows its vehicle, as taking a single row does.
    EXPECT_EQ(alarmVehicles(), (QList<int>{1, 3}));
    EXPECT_EQ(liveTable.FindRowByKey(u"2"_qs), 0);
}

TEST_F(AlarmHandlingTest, NoAtTheCloseQuestionOnlyEmptiesTheText)
{
    handling.AlarmBSPanel_ActionClick({0});
    sent.lines.clear();
    // answer(No) makes the confirmation return No, so the closing stops right after asking.
    prompter.answer(PromptAnswer::No);

    handling.AlarmBSPanel_resultChange({0}, u"误操作"_qs);

    EXPECT_EQ(prompter.texts().last(), u"确定对选中 1车辆 进行完成报警处理操作 [误操作] ？"_qs);
    EXPECT_TRUE(sent.lines.isEmpty());
    EXPECT_EQ(alarmVehicles(), (QList<int>{1, 2, 3}));
    // Even after No the result text is emptied, and the state stays handling because no row was
    // closed.
    EXPECT_EQ(handling.resultText(), QString());
    EXPECT_EQ(handling.state(), AlarmHandling::MenuState::Handling);
}

TEST_F(AlarmHandlingTest, AnEmptyResultOrNoSelectionDoesNothing)
{
    // A null or whitespace-only result is ignored without a prompt.
    for (const QString& text : {QString(), u" \t"_qs}) {
        handling.AlarmBSPanel_resultChange({0}, text);
    }
    // With no rows selected, the typed result stays in place: nothing is closed and nothing is
    // emptied.
    handling.AlarmBSPanel_resultChange({}, u"系统误报"_qs);
    EXPECT_EQ(handling.resultText(), u"系统误报"_qs);
    // Each action given no rows returns before any prompt or send.
    handling.AlarmBSPanel_ActionClick({});
    handling.AlarmBSPanel_StopClick({});
    handling.AlarmBSPanel_ClearClick({});
    handling.AlarmBSPanel_LinkClick({});
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(sent.lines.isEmpty());
    EXPECT_EQ(alarms.rowCount(), 3);
    EXPECT_EQ(handling.state(), AlarmHandling::MenuState::Idle);
}

TEST_F(AlarmHandlingTest, ContactShowsTheVehicleAndPreparesTheOwnerText)
{
    promptsOn(false);
    // The contact text carries the clock's time of day, here 22:05:09.
    clock.set(QDateTime(QDate(2026, 12, 13), QTime(22, 5, 9)));
    handling.AlarmBSPanel_LinkClick({1});
    // Contact shows vehicle 2's detail and prepares a text with its plate, the time, the alarm
    // name and the description; it sends nothing.
    EXPECT_EQ(detailShown, QList<int>{2});
    EXPECT_EQ(contactTexts, QStringList{u"车辆[粤A00002]接收到报警，时间:22:05:09，报警名:"_qs + alarmName(2)
                                        + u"，报警说明:按下紧急按钮"_qs});
    EXPECT_TRUE(sent.lines.isEmpty());
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(AlarmHandlingTest, ContactWithTwoRowsIsRefusedEvenWithPromptsOff)
{
    promptsOn(false);
    // The one-vehicle limit is checked apart from the prompt switch, and it shows an OK-only
    // message.
    handling.AlarmBSPanel_LinkClick({0, 2});
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts().first().text, u"选择车辆过多,一次只能操作一辆车！！！"_qs);
    EXPECT_EQ(prompter.prompts().first().caption, u"报警联系提示"_qs);
    EXPECT_EQ(prompter.prompts().first().buttons, PromptButtons::Ok);
    EXPECT_TRUE(detailShown.isEmpty());
    EXPECT_TRUE(contactTexts.isEmpty());
}

// What each action asks with the prompts on and off; "No" to a confirmation sends nothing.
TEST_F(AlarmHandlingTest, PromptsOnAndOff)
{
    using Action = std::function<void(AlarmHandling&)>;
    // One entry per action: its prompts with prompts on, the caption of the first prompt, and its
    // prompts with prompts off.
    struct Case {
        const char* name;
        Action action;
        QStringList promptsOn;
        QString caption;
        QStringList promptsOff;
    };
    const QString hours = u"输入此类报警要屏蔽的最长时间(单位：小时)"_qs;
    const Case cases[] = {
        {"take", [](AlarmHandling& h) { h.AlarmBSPanel_ActionClick({0, 1}); }, {u"确定对选中 2车辆 进行处理报警操作？"_qs},
         u"处理报警提示"_qs, {}},
        {"mute", [](AlarmHandling& h) { h.AlarmBSPanel_StopClick({0, 1}); }, {u"确定对选中 2车辆 进行报警屏蔽操作？"_qs, hours},
         u"报警屏蔽提示"_qs, {hours}},
        {"clear", [](AlarmHandling& h) { h.AlarmBSPanel_ClearClick({0, 1}); }, {u"确定对选中 2车辆 进行清除报警操作？"_qs},
         u"清除报警提示"_qs, {}},
        {"contact", [](AlarmHandling& h) { h.AlarmBSPanel_LinkClick({1}); }, {u"确定对选中的车辆进入报警联系操作？"_qs},
         u"报警联系提示"_qs, {}},
        {"close", [](AlarmHandling& h) { h.AlarmBSPanel_resultChange({0, 1}, u"用户自测"_qs); },
         {u"确定对选中 2车辆 进行完成报警处理操作 [用户自测] ？"_qs}, u"完成报警处理提示"_qs, {}},
    };
    for (const Case& c : cases) {
        for (const bool on : {true, false}) {
            // A new fixture for each run keeps one run's prompts, lines and rows out of the next.
            AlarmFixture fixture;
            fixture.promptsOn(on);
            c.action(fixture.handling);
            EXPECT_EQ(fixture.prompter.texts(), on ? c.promptsOn : c.promptsOff) << c.name << on;
            if (on) {
                EXPECT_EQ(fixture.prompter.prompts().first().caption, c.caption) << c.name;
                EXPECT_EQ(fixture.prompter.prompts().first().icon, PromptIcon::Question) << c.name;
            }
            // With prompts off, the action must have done something: sent lines or, for contact, a
            // prepared text.
            EXPECT_TRUE(on || !fixture.sent.lines.isEmpty() || !fixture.contactTexts.isEmpty()) << c.name;
        }
        // This fixture keeps its default prompts on and answers No to the first confirmation. For
        // every action that ends things after one prompt, with nothing sent, all three rows kept
        // and the state idle.
        AlarmFixture refused;
        refused.prompter.answer(PromptAnswer::No);
        c.action(refused.handling);
        EXPECT_EQ(refused.prompter.prompts().size(), 1) << c.name;
        EXPECT_TRUE(refused.sent.lines.isEmpty()) << c.name;
        EXPECT_TRUE(refused.contactTexts.isEmpty()) << c.name;
        EXPECT_EQ(refused.alarms.rowCount(), 3) << c.name;
        EXPECT_EQ(refused.handling.state(), AlarmHandling::MenuState::Idle) << c.name;
    }
}

TEST_F(AlarmHandlingTest, ARowWhoseVehicleLeftTheRegistryIsSkippedWithALogLine)
{
    promptsOn(false);
    // A reload without vehicle 2.
    registries.ResetRegistries();
    for (const int id : {1, 3, 4}) {
        addVehicle(id);
    }

    handling.AlarmBSPanel_ActionClick({0, 1, 2});
    // Vehicle 2's row is skipped and the other two are taken.
    EXPECT_EQ(sent.lines.filter(u"7,1,"_qs), (QStringList{u"7,1,13800000001,1,0"_qs, u"7,1,13800000003,1,0"_qs}));
    EXPECT_EQ(alarmOf(2).handling, u"无"_qs);
    // The state still moves to handling because some rows were taken.
    EXPECT_EQ(handling.state(), AlarmHandling::MenuState::Handling);

    handling.AlarmBSPanel_resultChange({0, 1, 2}, u"已核实报警"_qs);
    // Only vehicle 2's row remains. The skip is logged once per action, prefixed by that action's
    // name.
    EXPECT_EQ(alarmVehicles(), QList<int>{2});
    EXPECT_EQ(logged(), (QStringList{u"处理当前报警:车辆编号[2]已不在车辆资料中,跳过此报警记录"_qs,
                                     u"完成报警处理操作:车辆编号[2]已不在车辆资料中,跳过此报警记录"_qs}));
}

// Alarms arrive and another seat closes one between two processed rows: the action keeps to
// the vehicles selected at its start and finds their rows again; a second action meanwhile is
// ignored.
TEST_F(AlarmHandlingTest, RowsThatMoveWhileEventsRunAreFoundByTheirVehicle)
{
    promptsOn(false);
    // Round 1 runs while the take is between its two rows. It removes vehicle 1's alarm, adds one
    // for vehicle 4, and tries a clear on row 0.
    pumps.during = [this](int round) {
        if (round == 1) {
            alarms.remove(alarms.rowOfKey(1));
            addAlarm(4);
            handling.AlarmBSPanel_ClearClick({0});
        }
    };
    // At the start, rows 1 and 2 hold vehicles 2 and 3. After the change they sit at rows 0 and 1
    // and are found there by vehicle.
    handling.AlarmBSPanel_ActionClick({1, 2});

    EXPECT_EQ(sent.lines.filter(u"7,1,"_qs), (QStringList{u"7,1,13800000002,1,0"_qs, u"7,1,13800000003,1,0"_qs}));
    // The clear attempted during the take is ignored, so no clear command goes out.
    EXPECT_TRUE(sent.lines.filter(u"6,0"_qs).isEmpty());
    EXPECT_EQ(alarmVehicles(), (QList<int>{2, 3, 4}));
    // Vehicles 2 and 3 are taken, while vehicle 4's newly arrived row at index 2 keeps its initial
    // text.
    EXPECT_EQ(alarms.record(0).handling, u"进入报警处理"_qs);
    EXPECT_EQ(alarms.record(1).handling, u"进入报警处理"_qs);
    EXPECT_EQ(alarms.record(2).handling, u"无"_qs);

    // Closing: the rows selected at the start go, the one that arrived meanwhile stays.
    pumps.during = [this, arrived = false](int) mutable {
        if (!arrived) {
            addAlarm(1);
            arrived = true;
        }
    };
    handling.AlarmBSPanel_resultChange({0, 1}, u"系统误报"_qs);
    // Vehicles 2 and 3 are removed; vehicle 4 stays, and the new row for vehicle 1 follows it.
    EXPECT_EQ(alarmVehicles(), (QList<int>{4, 1}));
}

TEST_F(AlarmHandlingTest, ACellClickReturnsToIdleAndTheMenuOpeningEmptiesTheResult)
{
    promptsOn(false);
    handling.AlarmBSPanel_ActionClick({0});
    handling.AlarmBSPanel_resultChange({}, u"设备检修"_qs);

    const int& changed = countMenuChanges();
    // Opening the context menu empties the result text and reports one menu change, but the state
    // stays handling.
    handling.car_alarm_gridstrContextPopup();
    EXPECT_EQ(handling.resultText(), QString());
    EXPECT_EQ(handling.state(), AlarmHandling::MenuState::Handling);
    EXPECT_EQ(changed, 1);

    handling.AlarmBSPanel_resultChange({}, u"设备检修"_qs);
    // A cell click returns to idle: take is enabled again and the handling items are disabled.
    handling.car_alarm_gridstrTableView1CellClick();
    EXPECT_EQ(handling.resultText(), QString());
    EXPECT_EQ(handling.state(), AlarmHandling::MenuState::Idle);
    EXPECT_TRUE(handling.takeEnabled());
    EXPECT_FALSE(handling.handlingEnabled());
}

} // namespace
