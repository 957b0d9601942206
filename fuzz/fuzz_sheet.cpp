#include "sheetfile.h"

#include <cstdint>
#include <cstdlib>

// Any bytes as a worksheet, as shared strings and as comma-separated text: each reads or says
// why, and nothing lies outside the limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    QStringList strings;
    if (!ReadSharedStrings(bytes, strings, error) && error.isEmpty()) {
        std::abort();
    }
    Sheet sheet;
    error.clear();
    if (!ReadWorksheet(bytes, {u"a"_qs, u"b"_qs}, sheet, error) && error.isEmpty()) {
        std::abort();
    }
    Sheet separated;
    error.clear();
    if (!ReadCommaSeparated(QString::fromUtf8(bytes), separated, error) && error.isEmpty()) {
        std::abort();
    }
    for (const Sheet* read : {static_cast<const Sheet*>(&sheet), static_cast<const Sheet*>(&separated)}) {
        if (read->rows.size() > MaxSheetRows) {
            std::abort();
        }
        for (const QStringList& row : read->rows) {
            if (row.size() > MaxSheetColumns) {
                std::abort();
            }
        }
    }
    return 0;
}
