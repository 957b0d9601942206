#include "linkencoder.h"

#include "base64.h"
#include "gbk.h"

namespace LinkEncoder {

QByteArray PayloadLine(int mainType, int subType, const QString& payload)
{
    return LinkStartMarker.toByteArray() + ',' + QByteArray::number(mainType) + ',' + QByteArray::number(subType) + ','
        + Base64::encode(Gbk::encode(payload)) + ',' + LinkEndMarker.toByteArray();
}

QByteArray DataLine(int mainType, int subType, const QString& p1, const QString& p2)
{
    return PayloadLine(mainType, subType, p1 + u',' + p2);
}

QByteArray LogonLine(const QString& logName, const QString& logPwd, const QString& hostName, const QString& sysV)
{
    return PayloadLine(0, 0, logName + u',' + logPwd + u',' + hostName + u'(' + sysV + u')');
}

} // namespace LinkEncoder

int LinkSequence::NextSequence()
{
    ++m_counter;
    if (m_counter < 10000) {
        m_counter += 10000;
    }
    return int(m_counter);
}
