#include "commatext.h"

QStringList SplitCommaText(QStringView text)
{
    QStringList fields;
    ForEachCommaField(text.data(), text.size(), [&](const QChar* field, qsizetype size, bool doubledQuotes) {
        QString value(field, size);
        if (doubledQuotes) {
            value.replace(u"\"\""_qs, u"\""_qs);
        }
        fields.append(value);
    });
    return fields;
}
