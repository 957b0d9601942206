/*
 * Tests IntervalRollCall, which sends a roll-call line for one vehicle of its list on each timer
 * tick, and also tests its window. rollCall() builds entries whose row is ten times the id, with
 * hooks that record each vehicle taken live and each row focused. calls() gives the lines expected
 * for a list of ids. Some tests pump the event loop so the real timer runs with the pause from
 * SysConfig. Others call dianmingTimerTimer directly to step one vehicle at a time.
 */
#include "commandfixture.h"
#include "intervalrollcall.h"
#include "monitorflags.h"
#include "pumpuntil.h"
#include "rollcallwindow.h"
#include "sysconfig.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class IntervalRollCallTest : public ::testing::Test, public CommandFixture {
protected:
    std::unique_ptr<IntervalRollCall> rollCall(const QList<int>& ids)
    {
        QList<RollCallEntry> entries;
        for (const int id : ids) {
            // The third field is what the focus hook receives, so vehicle 3 is focused as row 30.
            entries.append({id, QStringLiteral("粤A%1").arg(id), id * 10});
        }
        return std::make_unique<IntervalRollCall>(entries, registries, sent, flags, config,
                                                  IntervalRollCall::Hooks{[this](TCarInfo& car) { live.append(car.vehicleId); },
                                                                          [this](int row) { focused.append(row); }});
    }
    QStringList calls(const QList<int>& ids) const
    {
        QStringList lines;
        for (const int id : ids) {
            lines << commandLine(id, u"0,0"_qs);
        }
        return lines;
    }

    MonitorFlags flags;
    SysConfig config;
    QList<int> live;
    QList<int> focused;
};

TEST_F(IntervalRollCallTest, CallsOneVehicleAPauseApartAndEndsAfterTheLast)
{
    // The pause is read from this config text, in milliseconds, when the roll call is built.
    config.jgdianming_jiangetime = u"100"_qs;
    const std::unique_ptr<IntervalRollCall> calling = rollCall({1, 2, 3});
    EXPECT_EQ(calling->status(), IntervalRollCall::ReadyText);
    QList<qint64> times;
    QElapsedTimer elapsed;
    elapsed.start();
    // Each changed signal gets a timestamp, so the gaps between calls can be measured.
    QObject::connect(calling.get(), &IntervalRollCall::changed, [&] { times.append(elapsed.elapsed()); });
    bool finished = false;
    QObject::connect(calling.get(), &IntervalRollCall::finished, [&] { finished = true; });

    calling->pausebtClick();
    EXPECT_EQ(calling->startCaption(), u"暂停"_qs);
    ASSERT_TRUE(PumpUntil([&] { return finished; }, 5000));
    EXPECT_EQ(sent.lines, calls({1, 2, 3}));
    EXPECT_EQ(live, (QList<int>{1, 2, 3}));
    EXPECT_EQ(focused, (QList<int>{10, 20, 30}));
    EXPECT_EQ(calling->status(), u"处理完成!"_qs);
    EXPECT_EQ(calling->progress(), 100);
    EXPECT_FALSE(calling->running());
    // The start, then a call per pause: the window's pause, not the default second.
    ASSERT_EQ(times.size(), 4);
    // The later gaps follow the 100 ms pause: a floor of 90 allows for timer slack, and a ceiling
    // of 900 rules out anything near a second.
    for (int call = 2; call <= 3; ++call) {
        EXPECT_GE(times[call] - times[call - 1], 90) << call;
        EXPECT_LT(times[call] - times[call - 1], 900) << call;
    }
}

TEST_F(IntervalRollCallTest, ALoopGoesRoundUntilStopped)
{
    const std::unique_ptr<IntervalRollCall> calling = rollCall({1, 2, 3});
    calling->setLoop(true);
    for (int tick = 0; tick < 7; ++tick) {
        calling->dianmingTimerTimer();
    }
    // Seven ticks over three vehicles go round twice and then start a third round.
    EXPECT_EQ(sent.lines, calls({1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(calling->status(), u"正在处理: [粤A1]"_qs);
    // One vehicle done out of three in the current round gives 100 / 3 = 33 in integer arithmetic.
    EXPECT_EQ(calling->progress(), 33);

    bool finished = false;
    QObject::connect(calling.get(), &IntervalRollCall::finished, [&] { finished = true; });
    calling->stopbtClick();
    EXPECT_TRUE(finished);
    calling->dianmingTimerTimer();
    EXPECT_EQ(sent.lines.size(), 7) << "stopped";
}

TEST_F(IntervalRollCallTest, AReloadHoldsThePlace)
{
    const std::unique_ptr<IntervalRollCall> calling = rollCall({2, 99, 3});
    flags.ListRefreshing = true;
    // While the list is refreshing, ticks neither send nor advance, so the first tick afterwards
    // still starts at vehicle 2.
    calling->dianmingTimerTimer();
    calling->dianmingTimerTimer();
    EXPECT_TRUE(sent.lines.isEmpty());
    EXPECT_EQ(calling->status(), IntervalRollCall::ReadyText);

    flags.ListRefreshing = false;
    for (int tick = 0; tick < 3; ++tick) {
        calling->dianmingTimerTimer();
    }
    // A vehicle gone from the registry is passed over.
    EXPECT_EQ(sent.lines, calls({2, 3}));
    // Vehicle 99 is still focused, as row 990, even though no line goes out for it.
    EXPECT_EQ(focused, (QList<int>{20, 990, 30}));
}

TEST_F(IntervalRollCallTest, PauseKeepsThePlaceAndThePauseIsStored)
{
    const std::unique_ptr<IntervalRollCall> calling = rollCall({1, 2});
    // The new pause is written to the config at once, as text.
    calling->jiangetimeChange(2500);
    EXPECT_EQ(config.jgdianming_jiangetime, u"2500"_qs);
    calling->pausebtClick();
    EXPECT_TRUE(calling->running());
    // This tick calls vehicle 1; the pause below stops the run but keeps the place, so the tick
    // after resuming calls vehicle 2.
    calling->dianmingTimerTimer();
    calling->pausebtClick();
    EXPECT_FALSE(calling->running());
    EXPECT_EQ(calling->startCaption(), u"开始"_qs);
    calling->pausebtClick();
    calling->dianmingTimerTimer();
    EXPECT_EQ(sent.lines, calls({1, 2}));
}

// Two windows at once: each starts with the pause it shows, whatever was typed in the other.
TEST_F(IntervalRollCallTest, EachWindowKeepsItsOwnPause)
{
    config.jgdianming_jiangetime = u"50"_qs;
    const std::unique_ptr<IntervalRollCall> first = rollCall({1, 2, 3});
    const std::unique_ptr<IntervalRollCall> second = rollCall({2});
    // The second window's change overwrites the shared config, but the first window already took
    // its pause of 50 when it was built.
    second->jiangetimeChange(60000);
    EXPECT_EQ(config.jgdianming_jiangetime, u"60000"_qs);
    bool finished = false;
    QObject::connect(first.get(), &IntervalRollCall::finished, [&] { finished = true; });
    first->pausebtClick();
    EXPECT_EQ(first->pause(), 50);
    // When the first run ends, its own pause is written back over the value the second window
    // stored.
    EXPECT_TRUE(PumpUntil([&] { return finished; }, 3000));
    EXPECT_EQ(config.jgdianming_jiangetime, u"50"_qs) << "the pause that ran is the one stored";
}

TEST_F(IntervalRollCallTest, AFailedCallMovesOn)
{
    QList<RollCallEntry> entries = {{1, u"粤A1"_qs, 10}, {2, u"粤A2"_qs, 20}};
    // The live hook throws for vehicle 1, so that call is dropped and the next tick goes on to
    // vehicle 2; the focus hook is left empty.
    IntervalRollCall calling(entries, registries, sent, flags, config,
                             {[](TCarInfo& car) {
                                  if (car.vehicleId == 1) {
                                      throw std::runtime_error("live table full");
                                  }
                              },
                              {}});
    calling.dianmingTimerTimer();
    calling.dianmingTimerTimer();
    EXPECT_EQ(sent.lines, calls({2}));
    EXPECT_EQ(calling.status(), u"处理完成!"_qs);
}

TEST_F(IntervalRollCallTest, TheWindowShowsTheCallsAndClosesAtTheEnd)
{
    config.jgdianming_jiangetime = u"10"_qs;
    // The window takes ownership of the released roll call; the QPointer turns null once the
    // window is deleted after the last call.
    QPointer<Tcar_jgdianming_frm> window = new Tcar_jgdianming_frm(rollCall({1, 2}).release());
    window->show();
    auto* start = window->findChild<QPushButton*>(u"pausebt"_qs);
    // An icon's cache key identifies its image, so a changed key shows that the start button took
    // another icon.
    const qint64 startImage = start->icon().cacheKey();
    start->click();
    EXPECT_EQ(start->text(), u"暂停"_qs);
    EXPECT_NE(start->icon().cacheKey(), startImage);
    EXPECT_TRUE(PumpUntil([&] { return window.isNull(); }, 5000));
    EXPECT_EQ(sent.lines, calls({1, 2}));
}

} // namespace
