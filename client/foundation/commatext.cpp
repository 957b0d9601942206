/*
 * QString-level wrappers over the comma-text rule in commatext.h, covering splitting and the
 * quoting needed for a field to read back unchanged.
 */
#include "commatext.h"

#include <algorithm>

QStringList SplitCommaText(QStringView text)
{
    QStringList fields;
    ForEachCommaField(text.data(), text.size(), [&](const QChar* field, qsizetype size, bool doubledQuotes) {
        QString value(field, size);
        if (doubledQuotes) {
            // The flag is true only when a quoted field held "", so other fields skip the replace.
            value.replace(u"\"\""_qs, u"\""_qs);
        }
        fields.append(value);
    });
    return fields;
}

bool IsPlainCommaField(QStringView text)
{
    return (text.isEmpty() || text.front() != u'"')
        && std::none_of(text.begin(), text.end(), [](QChar c) { return CommaTextDetail::endsField(c.unicode()); });
}

QString CommaField(const QString& text)
{
    // Empty text is not plain. It becomes "", which SplitCommaText reads back as one empty field.
    const bool plain = !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return CommaTextDetail::endsField(c.unicode()) || c == u'"';
    });
    if (plain) {
        return text;
    }
    return u'"' + QString(text).replace(u"\""_qs, u"\"\""_qs) + u'"';
}
