#include "commafields.h"

#include "commatext.h"

// Flattened: the sink runs once per field, and a call for each costs more than the field.
[[gnu::flatten]] CommaFields::CommaFields(QByteArrayView text)
{
    ForEachCommaField(text.data(), text.size(), [this](const char* field, qsizetype size, bool doubledQuotes) {
        if (!doubledQuotes) {
            m_fields.append(QByteArrayView(field, size));
            return;
        }
        m_unquoted.append(QByteArray(field, size).replace("\"\"", "\""));
        m_fields.append(QByteArrayView(m_unquoted.constLast()));
    });
}
