#pragma once

#include <QByteArray>
#include <QString>

// Code page 936 at the program's edges: link payloads, sysconfig.ini, exported text.
namespace Gbk {

QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);
// The same into text, whose storage is reused when no other copy shares it.
void decode(QByteArrayView bytes, QString& text);

} // namespace Gbk
