/*
 * Small free helpers for text: cleaning database values, shortening text for display, checking IP
 * addresses, filtering typed keys and swapping file suffixes.
 */
#include "textutil.h"

#include "commatext.h"

#include <QFileInfo>

QString NoneToEmpty(const QString& text)
{
    return text == u"无" ? QString() : text;
}

QString CellText(const QVariant& value)
{
    // A null value gives an empty text; any other value is converted and trimmed.
    if (value.isNull()) {
        return {};
    }
    return TrimText(value.toString());
}

QString LimitLength(const QString& text, qsizetype n)
{
    return text.left(qMax<qsizetype>(n, 0));
}

QString ShownText(const QString& text, qsizetype n)
{
    if (text.size() <= n) {
        return text;
    }
    // One place is kept for the ellipsis, so n = 5 turns "abcdefg" into "abcd…".
    qsizetype kept = qMax<qsizetype>(n - 1, 0);
    // Never half a character outside the basic plane.
    if (kept > 0 && text[kept - 1].isHighSurrogate()) {
        --kept;
    }
    return text.left(kept) + u'…';
}

bool IsValidIp(const QString& text)
{
    QString commas = text;
    commas.replace(u'.', u',');
    const QStringList parts = SplitCommaText(commas);
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        const std::optional<int> value = ParseInteger(part);
        if (!value || *value < 0 || *value > 255) {
            return false;
        }
    }
    return true;
}

QChar FilterKeyChar(QStringView allowed, QChar key, int mode)
{
    const bool listed = allowed.contains(key);
    const bool passes = mode == 1 ? listed : !listed;
    return passes ? key : QChar(0);
}

QString WithSuffix(const QString& fileName, QStringView suffix)
{
    const QString present = QFileInfo(fileName).suffix();
    // QFileInfo::suffix is the text after the last dot, so "a.b.xls" becomes "a.b.xlsx" and
    // "report" just gains the suffix.
    return (present.isEmpty() ? fileName : fileName.chopped(present.size() + 1)) + suffix.toString();
}
