#include "clearmemory.h"
#include "pumpwait.h"
#include "skins.h"
#include "sound.h"

#include <QApplication>
#include <QDir>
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

TEST(Skins, AreTheStyleSheetsOfTheSkinsFolder)
{
    QTemporaryDir directory;
    const QString skins = directory.filePath(u"skins"_qs);
    ASSERT_TRUE(QDir().mkpath(skins));
    for (const auto& [name, sheet] : {std::pair{u"night"_qs, "QWidget { color: white; }"}, std::pair{u"day"_qs, ""}}) {
        QFile file(skins + u'/' + name + u".qss"_qs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sheet);
    }
    EXPECT_EQ(SkinNames(skins), (QStringList{u"day"_qs, u"night"_qs}));

    EXPECT_TRUE(ApplySkin(skins, u" night "_qs));
    EXPECT_EQ(qApp->styleSheet(), u"QWidget { color: white; }"_qs);
    for (const QString& name : {u""_qs, u"  "_qs, u"missing"_qs, u"../skins/night"_qs}) {
        EXPECT_FALSE(ApplySkin(skins, name)) << name.toStdString();
    }
    EXPECT_EQ(qApp->styleSheet(), u"QWidget { color: white; }"_qs);
    EXPECT_TRUE(ApplySkin(skins, u"day"_qs));
    EXPECT_EQ(qApp->styleSheet(), QString());
}

TEST(Skins, TheProgramShipsSeveralLooksWithItsDefault)
{
    const QStringList shipped = SkinNames(QStringLiteral(ORVA_SKINS));
    EXPECT_GE(shipped.size(), 2);
    EXPECT_TRUE(shipped.contains(u"default"_qs));
}

} // namespace
