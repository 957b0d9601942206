/*
 * Tests EndProgramRunning, which ends the processes running a given program file and returns
 * whether it found any. SetUp copies the system sleep into two temporary folders under one name
 * tagged with this process's id, so each test can run the installed copy and a namesake elsewhere.
 * Each test ends the sleepers it started itself.
 */
#include "processkill.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

class EndProgramRunningTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString sleep = QStandardPaths::findExecutable(u"sleep"_qs);
        ASSERT_FALSE(sleep.isEmpty());
        // Named after this test process, so that test programs run side by side end only their own.
        const QString name = QStringLiteral("orvasleeper%1").arg(QCoreApplication::applicationPid());
        // Both copies are made owner-executable so that QProcess can start them.
        for (const QString& path : {installed.filePath(name), elsewhere.filePath(name)}) {
            ASSERT_TRUE(QFile::copy(sleep, path));
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        program = installed.filePath(name);
        namesake = elsewhere.filePath(name);
    }

    QTemporaryDir installed;
    QTemporaryDir elsewhere;
    QString program;
    QString namesake;
};

// Only what runs the installed file is ended: a program of the same name elsewhere runs on.
TEST_F(EndProgramRunningTest, EndsWhatRunsThatFileAndNothingOfTheSameName)
{
    QProcess sleeper;
    QProcess other;
    sleeper.start(program, {u"30"_qs});
    other.start(namesake, {u"30"_qs});
    ASSERT_TRUE(sleeper.waitForStarted());
    ASSERT_TRUE(other.waitForStarted());
    // The process running program ends within 5 s, while its namesake in the other folder keeps
    // running.
    EXPECT_TRUE(EndProgramRunning(program));
    EXPECT_TRUE(sleeper.waitForFinished(5000));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

TEST_F(EndProgramRunningTest, NoMatchingProcessGivesFalse)
{
    QProcess sleeper;
    sleeper.start(program, {u"30"_qs});
    ASSERT_TRUE(sleeper.waitForStarted());
    // A missing path, the bare file name and the path in uppercase all give false and leave the
    // sleeper running, so only the exact full path, case included, matches.
    EXPECT_FALSE(EndProgramRunning(installed.filePath(u"no-such-program"_qs)));
    EXPECT_FALSE(EndProgramRunning(QFileInfo(program).fileName()));
    EXPECT_FALSE(EndProgramRunning(program.toUpper()));
    EXPECT_EQ(sleeper.state(), QProcess::Running);
    sleeper.kill();
    sleeper.waitForFinished();
}

} // namespace
