#pragma once

#include "plaintext.h"

#include <QChar>
#include <QString>
#include <QVariant>

#include <optional>

// A database text of "无" (none) counts as empty.
QString NoneToEmpty(const QString& text);

QString CellText(const QVariant& value);

QString LimitLength(const QString& text, qsizetype n);
// A text of at most n characters to show: a longer one keeps its beginning and ends with "…".
QString ShownText(const QString& text, qsizetype n);

bool IsValidIp(const QString& text);

// The file name with the suffix of what is written there (".xlsx"): another suffix is replaced,
// so that "list.xls" becomes "list.xlsx", not "list.xls.xlsx".
QString WithSuffix(const QString& fileName, QStringView suffix);

// Mode 1 lets through only the keys listed in allowed, any other mode only those not listed.
// A rejected key comes back as character 0.
QChar FilterKeyChar(QStringView allowed, QChar key, int mode);
