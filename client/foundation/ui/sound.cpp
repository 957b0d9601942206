#include "sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

// One sound at a time for the whole program; it lives as long as the application object.
QSoundEffect* player()
{
    static QPointer<QSoundEffect> effect;
    if (effect.isNull() && QCoreApplication::instance() != nullptr) {
        effect = new QSoundEffect(QCoreApplication::instance());
    }
    return effect.data();
}

bool soundOn = false;

} // namespace

void PlaySoundLoop(const QString& file)
{
    QSoundEffect* effect = player();
    if (effect == nullptr) {
        return;
    }
    effect->stop();
    soundOn = QFileInfo(file).isFile();
    if (!soundOn) {
        return;
    }
    effect->setSource(QUrl::fromLocalFile(file));
    effect->setLoopCount(QSoundEffect::Infinite);
    effect->play();
}

void StopSound()
{
    soundOn = false;
    if (QSoundEffect* effect = player()) {
        effect->stop();
    }
}

bool SoundOn()
{
    return soundOn;
}
