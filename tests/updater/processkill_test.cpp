#include "processkill.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class KillProcessByNameTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString sleep = QStandardPaths::findExecutable(u"sleep"_qs);
        ASSERT_FALSE(sleep.isEmpty());
        // Named after this test process, so that test programs run side by side end only their own.
        program = dir.filePath(QStringLiteral("orvasleeper%1").arg(QCoreApplication::applicationPid()));
        ASSERT_TRUE(QFile::copy(sleep, program));
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir dir;
    QString program;
};

TEST_F(KillProcessByNameTest, EndsARunningProgramByFileNameOrPathIgnoringCase)
{
    const std::function<QString(const QString&)> names[] = {
        [](const QString& path) { return QFileInfo(path).fileName(); },
        [](const QString& path) { return QFileInfo(path).fileName().toUpper(); },
        [](const QString& path) { return path; },
    };
    for (const auto& nameOf : names) {
        QProcess sleeper;
        sleeper.start(program, {u"30"_qs});
        ASSERT_TRUE(sleeper.waitForStarted());
        const QString name = nameOf(program);
        EXPECT_TRUE(KillProcessByName(name)) << name.toStdString();
        EXPECT_TRUE(sleeper.waitForFinished(5000)) << name.toStdString();
    }
}

TEST_F(KillProcessByNameTest, NoMatchingProcessGivesFalse)
{
    QProcess sleeper;
    sleeper.start(program, {u"30"_qs});
    ASSERT_TRUE(sleeper.waitForStarted());
    EXPECT_FALSE(KillProcessByName(u"no-such-program"_qs));
    EXPECT_FALSE(KillProcessByName(program.chopped(1)));
    EXPECT_EQ(sleeper.state(), QProcess::Running);
    sleeper.kill();
    sleeper.waitForFinished();
}

} // namespace
