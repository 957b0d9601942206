#pragma once

#include <QString>

// Plays a wave file over and over until StopSound; a missing file or a machine without audio
// stays silent.
void PlaySoundLoop(const QString& file);
void StopSound();
// Whether a loop was started on an existing file and not stopped since.
bool SoundOn();
