/*
 * Turns the header lines of an HTTP answer into an AnswerHeader: each line is matched against a
 * header name without regard to case, a Content-Length value must parse as a number or the whole
 * read fails, and only the first Content-Range line sets whether the answer is ranged and where
 * its bytes start.
 */
#include "answerheader.h"

#include "plaintext.h"

namespace {

// What a header line says after its name, or nullopt when the line is not that header.
std::optional<QByteArrayView> headerValue(const QByteArray& line, QByteArrayView name)
{
    if (line.size() < name.size() || QByteArrayView(line).first(name.size()).compare(name, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    return QByteArrayView(line).sliced(name.size());
}

std::optional<qint64> firstByte(QByteArrayView range)
{
    range = range.trimmed();
    if (!range.startsWith("bytes ")) {
        return std::nullopt;
    }
    // "bytes 100-499/500" loses its six-character prefix to leave "100-499/500", and only "100",
    // the text before the dash, is parsed; a missing dash or one at index 0 gives nullopt.
    range = range.sliced(6).trimmed();
    const qsizetype dash = range.indexOf('-');
    return dash > 0 ? ParseInteger64(range.first(dash)) : std::nullopt;
}

} // namespace

std::optional<AnswerHeader> AnswerHeader::Read(const QList<QByteArray>& lines)
{
    AnswerHeader header;
    for (const QByteArray& line : lines) {
        if (const auto length = headerValue(line, "Content-Length: ")) {
            const std::optional<qint64> number = ParseInteger64(length->trimmed());
            if (!number) {
                return std::nullopt;
            }
            header.contentLength = *number;
        } else if (const auto range = headerValue(line, "Content-Range:"); range && !header.ranged) {
            header.ranged = true;
            header.rangeStart = firstByte(*range);
        }
    }
    return header;
}
