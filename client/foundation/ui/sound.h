#pragma once

#include <QString>

// Plays a wave file over and over until StopSound; a missing file or a machine without audio
// stays silent.
void PlaySoundLoop(const QString& file);
void StopSound();
