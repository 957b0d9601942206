#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

#include <optional>

// Removes characters 0..32 from both ends, as texts read from the server and from grid
// cells are trimmed (unlike QString::trimmed, control characters go and U+3000 stays).
QString TrimText(QStringView text);

// Signed decimal integer, nothing else around it; nullopt when the text is not one or does
// not fit.
std::optional<int> ParseInteger(QStringView text);
std::optional<int> ParseInteger(QByteArrayView text);
std::optional<qint64> ParseInteger64(QByteArrayView text);
int ParseIntegerOr(QStringView text, int fallback);
int ParseIntegerOr(QByteArrayView text, int fallback);

// A database text of "无" (none) counts as empty.
QString NoneToEmpty(const QString& text);

QString CellText(const QVariant& value);

QString LimitLength(const QString& text, qsizetype n);
// A text of at most n characters to show: a longer one keeps its beginning and ends with "…".
QString ShownText(const QString& text, qsizetype n);

bool IsValidIp(const QString& text);

// Mode 1 lets through only the keys listed in allowed, any other mode only those not listed.
// A rejected key comes back as character 0.
QChar FilterKeyChar(QStringView allowed, QChar key, int mode);
