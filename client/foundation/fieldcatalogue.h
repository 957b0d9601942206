#pragma once

#include <QString>

#include <bitset>

// The vehicle information fields the vehicle list can show, by index 0..32.
inline constexpr int FieldCount = 33;

using ShowSet = std::bitset<FieldCount>;

QString FieldCaption(int index);
int FieldWidth(int index);

// Integers 0..32 of a comma list; anything else is skipped.
ShowSet ParseShowSet(QStringView text);
// Members in ascending order joined by ",".
QString FormatShowSet(const ShowSet& set);
