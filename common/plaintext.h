#pragma once

#include <QString>

#include <optional>

// Removes characters 0..32 from both ends, as texts read from the server, from grid cells and
// from settings files are trimmed (unlike QString::trimmed, control characters go and U+3000
// stays).
QString TrimText(QStringView text);

// Signed decimal integer, nothing else around it; nullopt when the text is not one or does
// not fit.
std::optional<int> ParseInteger(QStringView text);
std::optional<int> ParseInteger(QByteArrayView text);
std::optional<qint64> ParseInteger64(QByteArrayView text);
int ParseIntegerOr(QStringView text, int fallback);
int ParseIntegerOr(QByteArrayView text, int fallback);
