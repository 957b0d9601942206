/*
 * Tests VehicleRequests, which acts on the vehicle shown in the detail panel through its position,
 * privacy, owner-message and SMS buttons. Requests go out through the fixture's link as command
 * lines. Questions and notices go through the prompter, whose queued answers are used up in order.
 * The hooks record what the requests hand back to the rest of the client, such as vehicles taken
 * live, notes and panel refreshes.
 */
#include "alarmtablemodel.h"
#include "base64.h"
#include "commandfixture.h"
#include "gbk.h"
#include "sysconfig.h"
#include "vehicledetail.h"
#include "vehiclerequests.h"

#include <gtest/gtest.h>

namespace {

// Vehicle 2 ("粤B00002") shown in the detail panel, with an alarm row; the hooks record.
class VehicleRequestsTest : public ::testing::Test, public CommandFixture {
protected:
    VehicleRequestsTest()
    {
        TCarInfo& car = *registries.FindCarById(2);
        car.plate = u"粤B00002"_qs;
        car.ownerMessage = u"旧留言"_qs;
        AlarmRow alarm;
        alarm.vehicleId = 2;
        alarm.handling = u"无"_qs;
        alarms.append(alarm);
        detail.ShowVehicleDetail(car);
    }

    // The privacy command line: 7,10, then the terminal of vehicle 2, then the hours.
    QString privacyLine(const QString& hours) const { return QStringLiteral("7,10,%1,%2").arg(terminal(2), hours); }
    // Clears the shown vehicle number, leaving no vehicle to act on.
    void emptyPanel() { detail.clearVehicleNumber(); }

    VehicleDetail detail{registries.customers};
    AlarmTableModel alarms;
    SysConfig config;
    QList<int> live;
    QStringList active;
    QStringList notes;
    std::optional<QString> ownerMessage;
    QStringList refreshed;
    // The hooks, in order: take a vehicle live, mark a plate active, note a terminal's text, ask
    // for the owner message (no value means the dialog was cancelled), and refresh a number at a
    // position.
    VehicleRequests requests{detail, registries.vehicles, alarms, sent, prompter, config,
                             VehicleRequestHooks{[this](TCarInfo& car) { live.append(car.vehicleId); },
                                                 [this](const QString& plate) { active.append(plate); },
                                                 [this](const QString& terminal, const QString& text) { notes.append(terminal + u':' + text); },
                                                 [this] { return ownerMessage; },
                                                 [this](const QString& number, qsizetype position) {
                                                     refreshed.append(QStringLiteral("%1@%2").arg(number).arg(position));
                                                 }}};
    // Centre number, phone, text and signature, padded so the tests show the trimming: the centre
    // and the text are trimmed, and the phone keeps its inner spaces.
    const SmsRequest sms{u" 13800138000 "_qs, u"139 0000 0000"_qs, u" abc "_qs, VehicleRequests::DefaultSignature};
};

TEST_F(VehicleRequestsTest, AnEmptyPanelRequestsNothing)
{
    emptyPanel();
    requests.wzbtClick();
    requests.ysbtClick();
    requests.lybtClick();
    requests.sms_sendbtClick(sms);
    // The empty panel is checked before the SMS fields, so a valid SMS gets the same notice as the
    // other three requests.
    EXPECT_EQ(prompter.texts(), QStringList(4, u"抱歉，资料不完整或为空！"_qs));
    EXPECT_TRUE(sent.lines.isEmpty());
    EXPECT_TRUE(live.isEmpty());
}

TEST_F(VehicleRequestsTest, PositionTakesTheVehicleLiveAndCallsIt)
{
    requests.wzbtClick();
    EXPECT_EQ(live, QList<int>{2});
    EXPECT_EQ(active, QStringList{u"粤B00002"_qs});
    EXPECT_EQ(sent.lines, QStringList{commandLine(2, u"0,0"_qs)});
}

TEST_F(VehicleRequestsTest, PrivacySendsTheHoursAsTyped)
{
    // Cancelled: the default "0", which ends the privacy, after the question all the same.
    prompter.answerText(QString());
    // The answers are queued in pairs: text for the hours dialog, then the answer to the
    // confirmation.
    prompter.answer(PromptAnswer::Yes);
    requests.ysbtClick();
    prompter.answerText(u" 1.5h"_qs);
    prompter.answer(PromptAnswer::Yes);
    requests.ysbtClick();
    prompter.answerText(u"8"_qs);
    prompter.answer(PromptAnswer::No);
    requests.ysbtClick();
    // The hours are sent untrimmed, and the third round, answered No, sends nothing although its
    // question was still asked.
    EXPECT_EQ(sent.lines, (QStringList{privacyLine(u"0"_qs), privacyLine(u" 1.5h"_qs)}));
    EXPECT_EQ(prompter.texts().filter(u"车辆是否进入隐私状态？"_qs).size(), 3);
}

TEST_F(VehicleRequestsTest, AnOwnerMessageIsSavedAppliedAndAnnounced)
{
    ownerMessage = u" 司机's 电话 "_qs;
    prompter.answer(PromptAnswer::Yes);
    // The message is trimmed. The statement doubles the quote for SQL, while the announcement
    // keeps it single. The lines go out as the statement, then 10,100,0,0, then the 7,9 line.
    requests.lybtClick();
    EXPECT_EQ(sent.lines,
              (QStringList{u"note:UPDATE CarInfoList SET UserMemo='司机''s 电话' WHERE Car_ID=2 "_qs, u"10,100,0,0"_qs,
                           QStringLiteral("7,9,%1,司机's 电话").arg(terminal(2))}));
    EXPECT_EQ(registries.FindCarById(2)->ownerMessage, u"司机's 电话"_qs);
    EXPECT_EQ(prompter.texts(), (QStringList{u"是否保存留言内容？"_qs, u"车辆资料保存成功! "_qs}));
    // The refresh hook gets vehicle number 2 at position 1.
    EXPECT_EQ(refreshed, QStringList{u"2@1"_qs});
}

// A statement the closed link did not send is no save: the registry keeps its message and
// nothing is announced.
TEST_F(VehicleRequestsTest, AnOwnerMessageOverAClosedLinkIsNotSaved)
{
    sent.closed = true;
    ownerMessage = u"新留言"_qs;
    prompter.answer(PromptAnswer::Yes);
    requests.lybtClick();
    EXPECT_EQ(registries.FindCarById(2)->ownerMessage, u"旧留言"_qs);
    EXPECT_EQ(prompter.texts(), (QStringList{u"是否保存留言内容？"_qs, u"抱歉，数据传输超时，资料修改失败！"_qs}));
    EXPECT_TRUE(refreshed.isEmpty());
}

TEST_F(VehicleRequestsTest, AnEmptyOwnerMessageIsAskedForTwice)
{
    ownerMessage = u"  "_qs;
    prompter.answer(PromptAnswer::Yes);
    prompter.answer(PromptAnswer::Yes);
    // A message that is blank after trimming first asks whether to go on, then whether to save;
    // both questions are answered Yes here.
    requests.lybtClick();
    EXPECT_EQ(prompter.texts().mid(0, 2), (QStringList{u"留言内空为空，是否继续执行修改操作？"_qs, u"是否保存留言内容？"_qs}));
    EXPECT_EQ(sent.lines.first(), u"note:UPDATE CarInfoList SET UserMemo='' WHERE Car_ID=2 "_qs);
    EXPECT_EQ(sent.lines.last(), QStringLiteral("7,9,%1,").arg(terminal(2)));
    EXPECT_TRUE(registries.FindCarById(2)->ownerMessage.isEmpty());

    // Cancelled dialog, or "No" to either question: nothing.
    sent.lines.clear();
    ownerMessage.reset();
    requests.lybtClick();
    ownerMessage = u"x"_qs;
    prompter.answer(PromptAnswer::No);
    requests.lybtClick();
    EXPECT_TRUE(sent.lines.isEmpty());
}

TEST_F(VehicleRequestsTest, AnSmsGoesWithItsSignatureAndIsNoted)
{
    config.alarm_information_flag = SwitchOn;
    requests.sms_sendbtClick(sms);
    // The body is the trimmed text with the default signature after a space, encoded as GBK and
    // then as Base64.
    const QString body = QString::fromLatin1(Base64::encode(Gbk::encode(u"abc [TavrikoGPS]"_qs)));
    // The centre number goes last and trimmed, and the phone keeps its inner spaces.
    EXPECT_EQ(sent.lines, QStringList{QStringLiteral("7,11,%1,139 0000 0000,%2,13800138000").arg(terminal(2), body)});
    const QString operation = u"给车主通过中心号[13800138000]发送短信！"_qs;
    const QString result = u"内容: [abc [TavrikoGPS]] , 发往139 0000 0000"_qs;
    EXPECT_EQ(alarms.record(0).handling, operation);
    EXPECT_EQ(alarms.record(0).handlingResult, result);
    // The note hook gets the terminal, and then the operation joined directly to the result.
    EXPECT_EQ(notes, QStringList{terminal(2) + u':' + operation + result});
    EXPECT_EQ(prompter.texts(), QStringList{u"短信已发送！"_qs});

    // Without an alarm row and with the prompts off: sent and noted, no table and no box.
    alarms.clear();
    config.alarm_information_flag = u"关闭"_qs;
    requests.sms_sendbtClick(sms);
    EXPECT_EQ(sent.lines.size(), 2);
    EXPECT_EQ(notes.size(), 2);
    EXPECT_EQ(prompter.texts().size(), 1);
}

TEST_F(VehicleRequestsTest, AnSmsNeedsCentrePhoneAndTextInThatOrder)
{
    // Each call leaves one field blank after trimming. The notices show that centre, phone and
    // text are checked in that order, and none of the calls sends.
    requests.sms_sendbtClick({u" "_qs, u""_qs, u""_qs, {}});
    requests.sms_sendbtClick({u"1"_qs, u" "_qs, u""_qs, {}});
    requests.sms_sendbtClick({u"1"_qs, u"2"_qs, u"  "_qs, {}});
    EXPECT_EQ(prompter.texts(), (QStringList{u"抱歉，短信中心号码不能为空！"_qs, u"抱歉，手机号码不能为空！"_qs, u"抱歉，短信内容不能为空！"_qs}));
    EXPECT_TRUE(sent.lines.isEmpty());
}

} // namespace
