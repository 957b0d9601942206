/*
 * Checks the log-on throttle against a manual clock, so time moves only when a test moves it. The
 * fixture builds the throttle from a small policy: two free failures, a 1000 ms first delay capped
 * at 4000 ms, and lock-out after six failures for 600 s. Every log line the throttle writes is
 * collected in a list. Tests record failures through failed(), ask admit() for a verdict and read
 * its allowed, retryAfterMs and lockedOut fields. The last test checks that the command-line
 * options produce such a policy or a readable error.
 */
#include "logonthrottle.h"
#include "logonthrottleoptions.h"
#include "manualclock.h"

#include <QCommandLineParser>

#include <gtest/gtest.h>

namespace {

class LogOnThrottleTest : public ::testing::Test {
protected:
    LogOnThrottle::Policy policy()
    {
        LogOnThrottle::Policy p;
        p.freeFailures = 2;
        p.firstDelayMs = 1000;
        p.maxDelayMs = 4000;
        p.lockOutFailures = 6;
        p.lockOutSeconds = 600;
        return p;
    }
    void failTimes(const QString& name, int times)
    {
        for (int i = 0; i < times; ++i) {
            throttle.failed(name);
        }
    }

    ManualClock clock;
    QStringList log;
    // Declared after clock and log, so both exist before the throttle is built with a reference to
    // the clock and a lambda that appends to log.
    LogOnThrottle throttle{clock, policy(), [this](const QString& line) { log << line; }};
};

TEST_F(LogOnThrottleTest, WaitsGrowWithEachFailureUpToTheLongest)
{
    struct Case {
        int failures;
        qint64 waitMs;
    };
    // Each case uses its own name, so failures never add up across cases. The expected waits show
    // the delay doubling past the free failures and stopping at the cap: 1 failure gives 0, 2 give
    // 1000, 3 give 2000, 4 give 4000, and 5 still give 4000.
    for (const Case c : {Case{1, 0}, Case{2, 1000}, Case{3, 2000}, Case{4, 4000}, Case{5, 4000}}) {
        const QString name = QStringLiteral("user%1").arg(c.failures);
        failTimes(name, c.failures);
        const LogOnThrottle::Admission now = throttle.admit(name);
        EXPECT_EQ(now.allowed, c.waitMs == 0) << c.failures;
        EXPECT_EQ(now.retryAfterMs, c.waitMs) << c.failures;
        EXPECT_FALSE(now.lockedOut);
    }
    // After the longest wait has passed, the name with five failures is admitted again.
    clock.set(clock.now().addMSecs(4000));
    EXPECT_TRUE(throttle.admit(u"user5"_qs).allowed);
}

TEST_F(LogOnThrottleTest, ManyFailuresLockTheNameOutForTheWindowAndSaySo)
{
    failTimes(u"admin"_qs, 6);
    // At 599 s into the 600 s lock-out, 1000 ms remain. That is the retryAfterMs expected, and
    // refusal() must state it as whole seconds.
    clock.advanceSeconds(599);
    const LogOnThrottle::Admission locked = throttle.admit(u"admin"_qs);
    EXPECT_FALSE(locked.allowed);
    EXPECT_TRUE(locked.lockedOut);
    EXPECT_EQ(locked.retryAfterMs, 1000);
    EXPECT_TRUE(LogOnThrottle::refusal(locked).contains(u"1秒"));
    EXPECT_TRUE(throttle.admit(u"other"_qs).allowed);
    // Exactly two lines are logged, one when slowing starts at the second failure and one at
    // lock-out. The failures in between add no lines.
    EXPECT_EQ(log, (QStringList{u"logon: \"admin\" slowed down after 2 failed attempts"_qs,
                                u"logon: \"admin\" locked out for 600 s after 6 failed attempts"_qs}));

    clock.advanceSeconds(1);
    EXPECT_TRUE(throttle.admit(u"admin"_qs).allowed);
    throttle.failed(u"admin"_qs);
    // After the lock-out expires, one new failure stays within the free failures, so the earlier
    // six no longer count.
    EXPECT_TRUE(throttle.admit(u"admin"_qs).allowed) << "failures older than the window are forgotten";
}

TEST_F(LogOnThrottleTest, SuccessForgetsTheFailures)
{
    failTimes(u"admin"_qs, 3);
    // Three failures mean a 2000 ms wait, so the clock moves 2 s before admission is asserted.
    clock.advanceSeconds(2);
    ASSERT_TRUE(throttle.admit(u"admin"_qs).allowed);
    throttle.succeeded(u"admin"_qs);
    throttle.failed(u"admin"_qs);
    EXPECT_TRUE(throttle.admit(u"admin"_qs).allowed);
}

TEST_F(LogOnThrottleTest, LoggedNamesStayOnOneShortLine)
{
    // The name contains a line break and a long tail. The single slowed-down line must stay on one
    // line and under 100 characters, so the name cannot spill into a forged second entry.
    failTimes(u"evil\nlogon: \"root\" locked out"_qs + QString(100, u'x'), 2);
    ASSERT_EQ(log.size(), 1);
    EXPECT_FALSE(log[0].contains(u'\n'));
    EXPECT_LT(log[0].size(), 100);
}

TEST_F(LogOnThrottleTest, RemembersABoundedNumberOfNamesForgettingTheOldestFirst)
{
    failTimes(u"first"_qs, 2);
    // The 1 ms step makes "first" strictly older than every later name, so it is the one forgotten
    // when MaxNames more names arrive.
    clock.set(clock.now().addMSecs(1));
    for (qsizetype i = 0; i < LogOnThrottle::MaxNames; ++i) {
        failTimes(QString::number(i), 2);
    }
    EXPECT_TRUE(throttle.admit(u"first"_qs).allowed);
    // "0" and the last name are still remembered with two failures each, so both are refused.
    EXPECT_FALSE(throttle.admit(u"0"_qs).allowed);
    EXPECT_FALSE(throttle.admit(QString::number(LogOnThrottle::MaxNames - 1)).allowed);
}

TEST(LogOnThrottleOptions, GiveThePolicyOrAClearError)
{
    QCommandLineParser parser;
    AddLogOnThrottleOptions(parser);
    ASSERT_TRUE(parser.parse({u"server"_qs, u"--logon-lockout-failures"_qs, u"5"_qs, u"--logon-first-delay"_qs, u"250"_qs}));
    QString error;
    const std::optional<LogOnThrottle::Policy> policy = LogOnThrottlePolicy(parser, &error);
    ASSERT_TRUE(policy);
    EXPECT_EQ(policy->lockOutFailures, 5);
    EXPECT_EQ(policy->firstDelayMs, 250);
    // Options that are not given keep the value of a default-constructed Policy.
    EXPECT_EQ(policy->lockOutSeconds, LogOnThrottle::Policy().lockOutSeconds);

    QCommandLineParser wrong;
    AddLogOnThrottleOptions(wrong);
    ASSERT_TRUE(wrong.parse({u"server"_qs, u"--logon-lockout-failures"_qs, u"0"_qs}));
    // Zero lock-out failures is rejected: no policy is returned, and the error names the option
    // and its lower bound.
    EXPECT_FALSE(LogOnThrottlePolicy(wrong, &error));
    EXPECT_EQ(error, u"--logon-lockout-failures wants a number of at least 1"_qs);
}

} // namespace
