#pragma once

#include <QString>
#include <QStringList>

// A skin is a Qt style sheet "<name>.qss" in the program's skins folder.
QStringList SkinNames(const QString& directory);
// What the chooser shows for a skin: the sheet's first line when it reads "/* 名称：<caption> */",
// else the skin's name.
QString SkinCaption(const QString& directory, const QString& name);
// Applies the named skin, trimmed, to every window at once; an empty name or a skin that cannot
// be read leaves the look as it is and gives false.
bool ApplySkin(const QString& directory, const QString& name);
