#include "answerheader.h"

#include <cstdint>
#include <cstdlib>

// Any header lines read, and a range start comes only with a range line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> lines;
    for (const QByteArray& line : bytes.split('\n')) {
        lines << line + '\n';
    }
    const std::optional<AnswerHeader> header = AnswerHeader::Read(lines);
    if (header && header->rangeStart && !header->ranged) {
        std::abort();
    }
    return 0;
}
