#pragma once

#include <QPixmap>

// The program's picture: its name on the maker's blue, for the splash, the sign-in and the
// about box.
QPixmap BrandPicture(QSize size);
