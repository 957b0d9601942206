#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace Gbk {

// ASCII reads the same in code page 936; most fields on the wire are plain numbers and take
// this short way past the converter.
QByteArray encode(QStringView text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return text.toLatin1();
    }
    thread_local QStringEncoder encoder("GBK");
    encoder.resetState();
    return encoder.encode(text);
}

QString decode(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return QString::fromLatin1(bytes);
    }
    thread_local QStringDecoder decoder("GBK");
    decoder.resetState();
    return decoder.decode(bytes);
}

} // namespace Gbk
