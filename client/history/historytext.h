#pragma once

#include <QString>

// The texts the history grid makes from a query result's values.
namespace HistoryText {

inline const QString Located = QStringLiteral("已定位");
inline const QString NotLocated = QStringLiteral("未定位");
inline const QString Normal = QStringLiteral("正常");
inline const QString NotAnalysed = QStringLiteral("未分析");
inline const QString MinorMileage = QStringLiteral("里程异常-[轻微]");
inline const QString SevereMileage = QStringLiteral("里程异常-[严重]");

// "20130918T08:15:00…" → "2013-09-18 08:15:00"; a value without "T" gives an empty text.
QString ConvertTime(QStringView value);
// Whole degrees to one of the eight compass names; anything outside 1..359 is north.
QString DirectionName(int degrees);
// Rounded to the given decimals the way the grid shows them.
double Rounded(double value, int decimals);

} // namespace HistoryText
