#pragma once

#include <QString>
#include <QStringList>

// A skin is a Qt style sheet "<name>.qss" in the program's skins folder.
QStringList SkinNames(const QString& directory);
// Applies the named skin, trimmed, to every window at once; an empty name or a skin that cannot
// be read leaves the look as it is and gives false.
bool ApplySkin(const QString& directory, const QString& name);
