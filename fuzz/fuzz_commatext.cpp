#include "commatext.h"
#include "gbk.h"

#include <cstdint>
#include <cstdlib>

// Splitting never fails, no field of an unquoted split holds a comma or a blank, and the byte
// split, which searches unquoted fields eight bytes at a time, cuts as the character split.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = Gbk::decode(bytes);
    const QStringList fields = SplitCommaText(text);
    if (!text.contains(u'"')) {
        for (const QString& field : fields) {
            for (QChar c : field) {
                if (c == u',' || (c.unicode() >= 1 && c.unicode() <= 32)) {
                    std::abort();
                }
            }
        }
    }
    QStringList byteFields;
    ForEachCommaField(bytes.data(), bytes.size(), [&](const char* field, qsizetype length, bool doubledQuotes) {
        QString value = QString::fromLatin1(field, length);
        byteFields << (doubledQuotes ? value.replace(u"\"\""_qs, u"\""_qs) : value);
    });
    if (byteFields != SplitCommaText(QString::fromLatin1(bytes))) {
        std::abort();
    }
    return 0;
}
