/*
 * Tests RunLog, a numbered and time-stamped log, fed by a manual clock and a scripted prompter so
 * that times and prompts can be checked exactly. Lines are numbered from a running line count. The
 * log empties itself past its capacity, and overlong messages are cut. The free WriteLog reaches
 * only the log made current, and from another thread its line arrives only when the log's thread
 * runs its events. RunLogView mirrors the entries.
 */
#include "manualclock.h"
#include "runlog.h"
#include "runlogview.h"
#include "scriptedprompter.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class RunLogTest : public testing::Test {
protected:
    ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(8, 9, 10))};
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
};

TEST_F(RunLogTest, NumbersLinesFromTheCountAtTheCall)
{
    log.WriteLog(u"连接服务器"_qs);
    clock.advanceSeconds(1);
    log.WriteLog(u"登录成功"_qs);

    // Each line is a four-digit number, the time, an arrow and then the message.
    EXPECT_EQ(log.entries(), QStringList({u"0000 2026-12-12 08:09:10 --> 连接服务器"_qs,
                                          u"0001 2026-12-12 08:09:11 --> 登录成功"_qs}));
}

TEST_F(RunLogTest, LineAfterCapacityEmptiesTheLogAndKeepsItsNumber)
{
    // 1001 lines fill the log up to number 1000, and the last of them is still kept.
    for (int i = 0; i < 1001; ++i) {
        log.WriteLog(u"x"_qs);
    }
    ASSERT_EQ(log.lineCount(), 1001);
    EXPECT_TRUE(log.entries().last().startsWith(u"1000 "_qs));

    // The next line empties the log but keeps the number it was given, 1001. The count then
    // restarts, so the lines after it get 0001 and 0002.
    log.WriteLog(u"1002nd"_qs);
    log.WriteLog(u"next"_qs);
    log.WriteLog(u"after"_qs);

    ASSERT_EQ(log.entries().size(), 3);
    EXPECT_EQ(log.entries()[0], u"1001 2026-12-12 08:09:10 --> 1002nd"_qs);
    EXPECT_TRUE(log.entries()[1].startsWith(u"0001 "_qs));
    EXPECT_TRUE(log.entries()[2].startsWith(u"0002 "_qs));
}

TEST_F(RunLogTest, MessageWithLineBreaksIsKeptAndCountsItsLines)
{
    log.WriteLog(u"a\r\nb\nc"_qs);
    log.WriteLog(u"d"_qs);
    EXPECT_EQ(log.entries()[0], u"0000 2026-12-12 08:09:10 --> a\r\nb\nc"_qs);
    // The first message spans three lines, so the next one is numbered 0003.
    EXPECT_TRUE(log.entries()[1].startsWith(u"0003 "_qs));
}

TEST_F(RunLogTest, HugeMessageIsCutToItsBeginning)
{
    // The message is over two million characters long. The kept part is exactly MaxMessageLength
    // long and ends in an ellipsis.
    log.WriteLog(u"接收数据："_qs + QString(2 * 1024 * 1024, u'x'));
    const QString message = log.entries()[0].section(u"--> "_qs, 1);
    EXPECT_EQ(message.size(), RunLog::MaxMessageLength);
    EXPECT_TRUE(message.startsWith(u"接收数据：xxx"_qs));
    EXPECT_TRUE(message.endsWith(u"x…"_qs));
}

TEST_F(RunLogTest, FreeWriteLogReachesOnlyTheCurrentLog)
{
    // Until makeCurrent is called, a free WriteLog call reaches no log.
    WriteLog(u"lost"_qs);
    EXPECT_TRUE(log.entries().isEmpty());

    log.makeCurrent();
    WriteLog(u"kept"_qs);
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].endsWith(u"--> kept"_qs));
}

TEST_F(RunLogTest, WriteLogFromAnotherThreadArrivesOnTheLogsThread)
{
    log.makeCurrent();
    std::unique_ptr<QThread> worker(QThread::create([] { WriteLog(u"from worker"_qs); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    // The worker's line is queued, not written, until this thread processes its events.
    EXPECT_TRUE(log.entries().isEmpty());

    QCoreApplication::processEvents();
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].endsWith(u"--> from worker"_qs));
}

TEST_F(RunLogTest, AppendErrorIsShownAsMessageBox)
{
    // A throwing lineAdded receiver makes WriteLog report the error through the prompter, prefixed
    // to the exception text, instead of letting it escape.
    QObject::connect(&log, &RunLog::lineAdded, [](const QString&) { throw std::runtime_error("control gone"); });
    log.WriteLog(u"x"_qs);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, u"日志记录:control gone"_qs);
}

TEST_F(RunLogTest, ViewShowsTheLogAndFollowsIt)
{
    log.WriteLog(u"before"_qs);
    // The view is built after one line is already written, and it must show that line as well as
    // the ones that follow.
    RunLogView view(log);
    log.WriteLog(u"after"_qs);

    EXPECT_EQ(view.objectName(), u"sys_log"_qs);
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(view.toPlainText(), log.entries().join(u'\n'));

    // With the two earlier lines, the 1002nd line empties the log. The view must follow that reset
    // and show only the one remaining entry.
    for (int i = 0; i < 1000; ++i) {
        log.WriteLog(u"fill"_qs);
    }
    EXPECT_EQ(view.toPlainText(), log.entries().join(u'\n'));
    EXPECT_EQ(log.entries().size(), 1);
}

} // namespace
