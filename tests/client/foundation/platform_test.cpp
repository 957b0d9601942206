#include "clearmemory.h"
#include "pumpwait.h"
#include "sound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ClearMemory, LetsPendingEventsRun)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ClearMemory();
    EXPECT_TRUE(ran);
}

TEST(PumpWait, WaitsWhileEventsRun)
{
    bool ran = false;
    QTimer::singleShot(10, [&] { ran = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    PumpWait(60);
    EXPECT_TRUE(ran);
    EXPECT_GE(elapsed.elapsed(), 55);
}

TEST(Sound, MissingFileOrNoAudioStaysSilent)
{
    QTemporaryDir dir;
    const QString wave = dir.filePath(u"warn.wav"_qs);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVA_WARN_WAV), wave));

    PlaySoundLoop(dir.filePath(u"missing.wav"_qs));
    PlaySoundLoop(wave);
    PumpWait(20);
    StopSound();
    StopSound();
    SUCCEED();
}

} // namespace
