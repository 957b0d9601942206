/*
 * Builds outgoing lines: payload fields are quoted where needed and joined by commas, then the GBK
 * bytes of the payload are Base64-encoded between the start marker, main and sub type, and the end
 * marker. LinkSequence hands out increasing sequence numbers.
 */
#include "linkencoder.h"

#include "base64.h"
#include "commatext.h"
#include "gbk.h"

void LinkPayloadFields::set(qsizetype index, const QString& text)
{
    if (m_fields.size() <= index) {
        // Fields skipped on the way stay empty.
        m_fields.resize(index + 1);
    }
    m_fields[index] = text;
}

// An empty field needs no quotes between commas, only as the whole payload.
QString LinkPayloadFields::text() const
{
    QStringList written;
    for (const QString& field : m_fields) {
        // Fields "a", "" and "b" give "a,,b"; a lone empty field still goes through CommaField.
        written << (field.isEmpty() && m_fields.size() > 1 ? field : CommaField(field));
    }
    return written.join(u',');
}

namespace LinkEncoder {

QByteArray Line(LinkKind kind, const QString& payload)
{
    return LinkStartMarker.toByteArray() + ',' + QByteArray::number(kind.mainType) + ',' + QByteArray::number(kind.subType)
        + ',' + Base64::encode(Gbk::encode(payload)) + ',' + LinkEndMarker.toByteArray();
}

QByteArray DataLine(int mainType, int subType, const QString& p1, const QString& p2)
{
    return Line({mainType, subType}, p1 + u',' + p2);
}

QByteArray LogonLine(const QString& logName, const QString& logPwd, const QString& hostName, const QString& sysV)
{
    return Line(LinkKinds::Logon, logName + u',' + logPwd + u',' + hostName + u'(' + sysV + u')');
}

} // namespace LinkEncoder

int LinkSequence::NextSequence()
{
    ++m_counter;
    // Any counter below 10000 after the step is raised by 10000: the default start gives 10001,
    // and a start of 5 gives 10006.
    if (m_counter < 10000) {
        m_counter += 10000;
    }
    return int(m_counter);
}
