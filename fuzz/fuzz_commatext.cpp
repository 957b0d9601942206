#include "commatext.h"
#include "gbk.h"

#include <cstdint>
#include <cstdlib>

// Splitting never fails, and no field of an unquoted split holds a comma or a blank.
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
    SplitCommaText(QString::fromLatin1(bytes));
    return 0;
}
