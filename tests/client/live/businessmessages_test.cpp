/*
 * Tests BusinessMessages, which applies command results and operation reports to the live, message
 * and alarm tables and to a message archive. Some of these also send a note back over the link or
 * show a prompt. It runs on LiveFixture's three vehicles and fixed clock, with a message table, an
 * alarm table and a recording archive added. The tests check table cells, archived and sent lines,
 * prompts and log entries.
 */
#include "base64.h"
#include "businessmessages.h"
#include "gbk.h"
#include "livefixture.h"
#include "alarmtablemodel.h"
#include "messagetablemodel.h"
#include "messagetypes.h"

#include <gtest/gtest.h>

namespace {

// Records each archive call as "vehicleId,typeCode,text,typeLabel", ignoring the time, and returns
// succeed so a test can make archiving fail.
class ArchivedMessages final : public MessageArchive {
public:
    bool ArchiveMessage(int vehicleId, int typeCode, const QString& text, const QString& typeLabel, const QDateTime&) override
    {
        // The two-argument arg() fills both placeholders in one pass, so a '%' inside text is not
        // substituted again.
        lines << QStringLiteral("%1,%2,%3,%4").arg(vehicleId).arg(typeCode).arg(text, typeLabel);
        return succeed;
    }
    QStringList lines;
    bool succeed = true;
};

class BusinessMessagesTest : public testing::Test, protected LiveFixture {
protected:
    void SetUp() override
    {
        // The login user shows up in the notes sent back, for example "操作员：dispatcher()".
        messages.LoginUser = u"dispatcher"_qs;
        messages.archive = &archive;
    }

    // Returns the row index that append gives the new alarm row.
    int addAlarmRow(int id)
    {
        AlarmRow row;
        row.vehicleId = id;
        return alarms.append(row);
    }

    // Takes the fourth comma field of a sent line, Base64-decodes it, then GBK-decodes the bytes.
    // A bad Base64 field fails the expectation.
    QString note(const QString& line) const
    {
        QByteArray bytes;
        EXPECT_TRUE(Base64::decode(line.section(u',', 3).toLatin1(), bytes));
        return Gbk::decode(bytes);
    }

    MessageTableModel messageTable;
    AlarmTableModel alarms;
    ArchivedMessages archive;
    // Members are built in declaration order, so the tables and archive exist before messages
    // takes references to them.
    BusinessMessages messages{registries, liveTable, messageTable, alarms, config, flags, clock, sent, prompter};
};

// 2001 rows are kept, but the 2002nd add empties the table and leaves only the new row, numbered
// 1.
TEST_F(BusinessMessagesTest, MessageTableEmptiesOnceItHoldsMoreThanTheLimit)
{
    for (int i = 0; i < 2001; ++i) {
        messages.MessageListAdd(1, 3, u"text"_qs, u"note"_qs, clock.now());
    }
    EXPECT_EQ(messageTable.rowCount(), 2001);
    EXPECT_EQ(messageTable.cell(2000, MessageColumn::SerialNumber), u"2001"_qs);
    messages.MessageListAdd(2, 202, u"last"_qs, u"why"_qs, clock.now());
    ASSERT_EQ(messageTable.rowCount(), 1);
    const QStringList row{messageTable.cell(0, MessageColumn::SerialNumber), messageTable.cell(0, MessageColumn::ReceiveTime),
                          messageTable.cell(0, MessageColumn::VehicleId),    messageTable.cell(0, MessageColumn::Plate),
                          messageTable.cell(0, MessageColumn::VehicleName),  messageTable.cell(0, MessageColumn::TypeName),
                          messageTable.cell(0, MessageColumn::Description),  messageTable.cell(0, MessageColumn::Content)};
    // The plate and name come from the registry trimmed and uppercased: " 粤a00002 " becomes
    // "粤A00002" and "truck 2" becomes "TRUCK 2". Code 202 gives its type name.
    EXPECT_EQ(row, (QStringList{u"1"_qs, u"2026-12-13 10:00:00"_qs, u"2"_qs, u"粤A00002"_qs, u"TRUCK 2"_qs, u"严重状态报警"_qs,
                                u"why"_qs, u"last"_qs}));
    // Vehicle 99 is not registered, so nothing is added.
    messages.MessageListAdd(99, 0, u"x"_qs, u"y"_qs, clock.now());
    EXPECT_EQ(messageTable.rowCount(), 1);
}

TEST(MessageTypeName, ListedCodesAndOthers)
{
    EXPECT_EQ(MessageTypeName(0), u"普通信息"_qs);
    EXPECT_EQ(MessageTypeName(102), u"报警处理信息"_qs);
    EXPECT_EQ(MessageTypeName(203), u"未定义状态报警"_qs);
    // Code 5 is not listed and falls back to the generic name.
    EXPECT_EQ(MessageTypeName(5), u"其他信息"_qs);
}

TEST_F(BusinessMessagesTest, CommandResultsGoToTheCommandColumns)
{
    liveTable.AddToLiveTable(car(1));
    addAlarmRow(1);
    // Each case is a result code, a log string, and the status both the live row and the alarm row
    // must show. Code 6 is success and code 7 is failure with an optional reason, where a blank
    // reason is dropped. Other codes give only the time.
    const std::tuple<int, QString, QString> cases[] = {
        {6, QString(), u"发送成功:[10:00:00]"_qs},
        {7, u"  "_qs, u"发送失败:[10:00:00]"_qs},
        {7, u"无应答"_qs, u"发送失败:无应答:[10:00:00]"_qs},
        {42, u"ignored"_qs, u":[10:00:00]"_qs},
    };
    for (const auto& [code, logStr, status] : cases) {
        messages.OnRecvGpsSendResult(car(1).terminalNumber, code, logStr);
        EXPECT_EQ(liveTable.cell(0, LiveColumn::CommandState), status) << code;
        EXPECT_EQ(alarms.cell(0, AlarmColumn::Handling), status) << code;
    }
    // Every result also sends one note line.
    ASSERT_EQ(sent.lines.size(), 4);
    EXPECT_EQ(note(sent.lines[2]), u"13800000001,操作员：dispatcher(),发送失败:无应答"_qs);
    // Notes go out as main 7, sub 101, with "0" as the first parameter.
    EXPECT_TRUE(sent.lines[0].startsWith(u"7,101,0,"_qs));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(BusinessMessagesTest, PrivacyAndCallResultsAreShown)
{
    const std::pair<int, const char16_t*> cases[] = {
        {10, u"终端已被设置成隐私状态，禁止任何查车行为，除非产生报警！"},
        {13, u"服务器已收到用户的短信发送请求"},
        {16, u"CTI电话服务不可用，拔打电话失败"},
    };
    for (const auto& [code, box] : cases) {
        // Codes 10, 13 and 16 each raise a notice keyed by the code with the same caption, even
        // for an unknown terminal.
        messages.OnRecvGpsSendResult(u"unknown"_qs, code, QString());
        EXPECT_EQ(prompter.prompts().last().kind, ScriptedPrompter::Kind::Notice);
        EXPECT_EQ(prompter.prompts().last().key, QString::number(code));
        EXPECT_EQ(prompter.prompts().last().text, QString::fromUtf16(box));
        EXPECT_EQ(prompter.prompts().last().caption, u"注意"_qs);
    }
    messages.OnRecvGpsSendResult(QString(), 999, u"whatever"_qs);
    // Code 999 adds no prompt, and these calls write exactly one log line between them.
    EXPECT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(logged(), QStringList{u"与服务端连接检测成功!"_qs});
}

TEST_F(BusinessMessagesTest, OperationsByType)
{
    liveTable.AddToLiveTable(car(1));
    config.alarm_logflag = SwitchOn;
    const QString terminal = car(1).terminalNumber;

    messages.OnRecvOperation(terminal, 2, u"已执行"_qs, u"点名"_qs);
    EXPECT_EQ(liveTable.cell(0, LiveColumn::CommandState), u"点名:已执行[10:00:00]"_qs);
    // The label for code 11 arrives as Base64 of GBK bytes and is shown decoded.
    messages.OnRecvOperation(terminal, 11, u"完成"_qs, QString::fromLatin1(Base64::encode(Gbk::encode(u"设置"_qs))));
    EXPECT_EQ(liveTable.cell(0, LiveColumn::CommandState), u"设置:完成[10:00:00]"_qs);

    // A text message reaches the message table without a live row.
    messages.OnRecvOperation(car(2).terminalNumber, 3, u"你好"_qs, u"司机"_qs);
    EXPECT_EQ(messageTable.cell(0, MessageColumn::TypeName), u"文字信息"_qs);
    EXPECT_EQ(messageTable.cell(0, MessageColumn::Content), u"你好"_qs);

    // Code 8 with "1" replaces the owner message and adds a message row, while "0" leaves it as
    // is.
    messages.OnRecvOperation(terminal, 8, u"1"_qs, u"new message"_qs);
    EXPECT_EQ(car(1).ownerMessage, u"new message"_qs);
    EXPECT_EQ(messageTable.cell(1, MessageColumn::Description), u"用户留言被更改"_qs);
    messages.OnRecvOperation(terminal, 8, u"0"_qs, u"ignored"_qs);
    EXPECT_EQ(car(1).ownerMessage, u"new message"_qs);

    // Code 101 only logs how many records were saved, taken from the last parameter.
    messages.OnRecvOperation(QString(), 101, QString(), u"12"_qs);
    EXPECT_EQ(archive.lines, (QStringList{u"2,3,你好,司机"_qs, u"1,0,new message,用户留言被更改"_qs}));
    EXPECT_EQ(logged(), QStringList{u"------有12条数据保存成功！！------"_qs});
}

TEST_F(BusinessMessagesTest, HugeTextsAreShownCut)
{
    // About 1.5 million characters, far beyond GridModel::MaxCellLength.
    const QString note = u"调度"_qs + QString(1536 * 1024, u'字');
    messages.OnRecvOperation(car(1).terminalNumber, 3, note, u"司机"_qs);
    const QString shown = messageTable.cell(0, MessageColumn::Content);
    EXPECT_EQ(shown.size(), GridModel::MaxCellLength);
    // The stored record is cut too, and the cut ends in an ellipsis.
    EXPECT_EQ(messageTable.record(0).content, shown) << "the row keeps no more than it shows";
    EXPECT_TRUE(shown.startsWith(u"调度字字"_qs));
    EXPECT_TRUE(shown.endsWith(u"字…"_qs));

    addAlarmRow(1);
    messages.OnRecvOperation(car(1).terminalNumber, 7, u"2"_qs, note);
    EXPECT_EQ(alarms.record(0).handling.size(), GridModel::MaxCellLength);
}

TEST_F(BusinessMessagesTest, AlarmHandledByAnotherSeat)
{
    config.alarm_logflag = SwitchOn;
    addAlarmRow(2);
    addAlarmRow(1);
    const QString terminal = car(1).terminalNumber;

    // Vehicle 1's alarm is row 1 because vehicle 2 was appended first, and the padded serial " 2 "
    // is trimmed.
    messages.OnRecvOperation(terminal, 7, u" 2 "_qs, u"处理中"_qs);
    EXPECT_EQ(alarms.cell(1, AlarmColumn::Handling), u"处理中"_qs);
    EXPECT_EQ(alarms.cell(1, AlarmColumn::SerialNumber), u"2"_qs);
    ASSERT_EQ(sent.lines.size(), 1);
    EXPECT_EQ(note(sent.lines[0]), u"13800000001,操作员：dispatcher(),处理中"_qs);

    // Handling status "已处理" removes the alarm row and adds a message row describing it.
    messages.OnRecvOperation(terminal, 7, u"1"_qs, u"已处理"_qs);
    EXPECT_EQ(alarms.rowCount(), 1);
    EXPECT_EQ(alarms.rowOfKey(1), -1);
    EXPECT_EQ(messageTable.cell(0, MessageColumn::Description), u"报警已被处理"_qs);
    EXPECT_EQ(archive.lines, (QStringList{u"1,0,处理中,接收待定信息0:2"_qs, u"1,0,已处理,报警已被处理"_qs}));

    // With the archive failing, the log gets one error line naming the save action.
    archive.succeed = false;
    messages.OnRecvOperation(terminal, 7, u"3"_qs, u"x"_qs);
    EXPECT_EQ(logged(), QStringList{u"报警日志存档出错！说明：[alarmlog_action_save]！ "_qs});
}

TEST_F(BusinessMessagesTest, BadBase64ScribeIsLoggedAndDropped)
{
    liveTable.AddToLiveTable(car(1));
    // An undecodable Base64 label leaves the command cell untouched and logs one "业务数据:" line.
    messages.OnRecvOperation(car(1).terminalNumber, 11, u"x"_qs, u"***"_qs);
    EXPECT_EQ(liveTable.cell(0, LiveColumn::CommandState), QString());
    ASSERT_EQ(logged().size(), 1);
    EXPECT_TRUE(logged()[0].startsWith(u"业务数据:"_qs));
}

TEST_F(BusinessMessagesTest, NothingWhileTheListReloads)
{
    liveTable.AddToLiveTable(car(1));
    // While the list reloads, both entry points leave the tables and prompts untouched.
    flags.ListRefreshing = true;
    messages.OnRecvOperation(car(1).terminalNumber, 3, u"x"_qs, u"y"_qs);
    messages.OnRecvGpsSendResult(car(1).terminalNumber, 10, QString());
    EXPECT_EQ(messageTable.rowCount(), 0);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

} // namespace
